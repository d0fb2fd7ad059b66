#pragma once

// The exchange that both round-trip benchmarks make: one DEFINE request line, answered by a
// definition reply of a chosen number of text lines of about 60 bytes each.

#include <cstdint>
#include <string>

namespace lexidor::bench {

inline constexpr const char* kRequest = "DEFINE cat\r\n";

// "DEFINITION 0", textLines lines of definition text, each ended by CR LF, then the mark.
std::string DefinitionReply(int textLines);

// The benchmarks' argument: the number of text lines in the reply.
inline constexpr int kFewLines = 1;
inline constexpr int kTypicalLines = 20;
inline constexpr int kManyLines = 200;

}  // namespace lexidor::bench
