/*
 * Builds the reply in memory with its only 0x80 byte last, so a reader can stop at the first one.
 */
#include "bench/net_exchange.h"

#include <string>

namespace lexidor::bench {

std::string DefinitionReply(int textLines) {
    std::string bytes = "DEFINITION 0\r\n";
    for (int n = 0; n < textLines; ++n) {
        bytes += "  A small domesticated carnivore, kept as a pet; line ";
        bytes += std::to_string(n);
        bytes += ".\r\n";
    }
    bytes += '\x80';
    return bytes;
}

}  // namespace lexidor::bench
