#include "settings/dialog_text.h"

namespace lexidor {

std::string ControlTextBytes(const QString& text, std::size_t limit) {
    std::string bytes = text.toUtf8().toStdString();
    if (limit == 0) {
        return {};
    }
    if (bytes.size() > limit - 1) {
        std::size_t end = limit - 1;
        // Step back over continuation bytes so that no character is cut in half.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            --end;
        }
        bytes.resize(end);
    }
    return bytes;
}

}  // namespace lexidor
