// Arbitrary server bytes, in arbitrary receive sizes, through the response reader and the
// interpreter into the recording host. Beyond the sanitizers' checks, what reaches the window
// must keep the shapes the program promises: held bytes within their buffer, transcript pieces
// whose only line break is a final CR LF, and texts that fit the message buffer.
//
// The input's last bytes choose the receive sizes and whether a request has been sent; the rest
// is the byte stream.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/response_interpreter.h"
#include "protocol/response_reader.h"
#include "protocol/transcript.h"
#include "tests/support/fixed_request_record.h"
#include "tests/support/recording_host.h"
#include "tests/support/recording_server_link.h"

namespace lexidor {
namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckHeldBytes(const ResponseReader& reader) {
    Require(reader.pendingLength() <= ResponseReader::kLineLimit);
    Require(reader.pendingData()[reader.pendingLength()] == '\0');
    Require(std::strlen(reader.pendingData()) == reader.pendingLength());
}

void CheckPiece(const std::string& piece) {
    const size_t lineFeed = piece.find('\n');
    if (lineFeed != std::string::npos) {
        Require(lineFeed + 1 == piece.size());
        Require(lineFeed > 0 && piece[lineFeed - 1] == '\r');
    }
}

void CheckWhatTheWindowWasTold(const RecordingHost& host) {
    for (const HostEvent& event : host.events) {
        switch (event.kind) {
            case HostEventKind::kAppendText:
                CheckPiece(event.text);
                break;
            case HostEventKind::kSetStatusText:
                Require(event.text.size() < ResponseInterpreter::kMessageBufferSize);
                break;
            case HostEventKind::kAddCandidateWord:
                Require(!event.text.empty());
                Require(event.text.find('\n') == std::string::npos);
                break;
            case HostEventKind::kSetWordBoxText: {
                // A completion may be several words, but it is one line with no blank at
                // either end.
                constexpr std::string_view kBlanks = " \t\r\n\v\f";
                Require(!event.text.empty());
                Require(event.text.find('\n') == std::string::npos);
                Require(kBlanks.find(event.text.front()) == std::string_view::npos);
                Require(kBlanks.find(event.text.back()) == std::string_view::npos);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace
}  // namespace lexidor

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lexidor;
    FuzzedDataProvider input(data, size);

    RecordingHost host;
    RecordingServerLink link(host);
    // As the connection manager does, the close writes to the transcript within the call.
    link.onCloseServer = [&host] { PrintOutput(host, "Webster server connection closed.\n"); };
    FixedRequestRecord requests;
    requests.sent = input.ConsumeBool() ? 1 : 0;
    ResponseReader reader;
    ResponseInterpreter interpreter(host, link, requests);

    while (input.remaining_bytes() > 0) {
        const size_t count = input.ConsumeIntegralInRange<size_t>(0, ResponseReader::kReceiveSize);
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(count);
        reader.ReceiveAndTake(
            [&bytes](char* buffer, int) {
                if (!bytes.empty()) {
                    std::memcpy(buffer, bytes.data(), bytes.size());
                }
                return static_cast<int>(bytes.size());
            },
            interpreter);
        CheckHeldBytes(reader);
        Require(interpreter.responseState() <= RS_DEFINITION);
    }
    CheckWhatTheWindowWasTold(host);
    return 0;
}
