#include "kit/gpu/GpuLabel.hpp"

#include <cstring>
#include <ostream>

namespace kit {

namespace {

bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The longest prefix of `text` within `limit` bytes that does not split a UTF-8 sequence.
std::size_t boundedLength(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t length = limit;
    while (length > 0 && continuationByte(text[length])) {
        --length;
    }
    return length;
}

} // namespace

void GpuLabel::assign(std::string_view text)
{
    const std::size_t length = boundedLength(text, capacity);
    if (length > 0) {
        std::memcpy(text_, text.data(), length);
    }
    text_[length] = '\0';
    size_ = static_cast<unsigned char>(length);
}

std::ostream& operator<<(std::ostream& out, const GpuLabel& label)
{
    return out << label.view();
}

} // namespace kit
