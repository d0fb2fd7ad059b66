// What the gateway reads out of an upstream's replies: the words a MATCH lists, the headword a
// definition is for, the strategies a server offers, and the text that says why an upstream
// gave no answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/upstream/dict_reply_reader.h"
#include "server/upstream/upstream_client.h"

namespace websterd {

// The words of a 152 reply, in its order, each once; none for any other reply.
std::vector<std::string> MatchedWords(const DictReply& reply);

// The word a 151 status line names first ("\"word\" db \"description\""); empty when none.
std::string DefinedWord(const DictStatus& status);

// The names of the strategies a SHOW STRAT reply lists (its 111 text), in its order; none for
// any other reply.
std::vector<std::string> ListedStrategies(const DictReply& reply);

// Why database has no answer in result: "database NAME unavailable: CAUSE" for a failure or a
// 4yz reply, "database NAME: CODE TEXT" for a refusal.
std::string WhyNoAnswer(std::string_view database, const UpstreamResult& result);

}  // namespace websterd
