#pragma once

// What the program does when a settings writer reports that its change did not reach the file:
// the one place that tells of it, so that every writer's caller hands its failure here rather
// than letting it pass unseen. Today it writes one line to the standard error stream.

namespace lexidor {

// what: the change that was lost, in words ("the new server", "the word history").
void ReportUnsavedSettings(const char* iniPath, const char* what);

}  // namespace lexidor
