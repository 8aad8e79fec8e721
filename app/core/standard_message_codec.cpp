/*
 * Converts values to and from a binary form in which a type byte announces what follows. Writer
 * appends to the caller's buffer and Reader moves the caller's offset, so several values can
 * follow one another in one message. Both count padding from the start of that buffer, so a reader
 * needs the whole message with an offset, not a slice that begins at the value. Lists and maps
 * recurse through writeValue() and readValue(). Reader checks each length against the bytes that
 * remain before it reads or allocates, and reports malformed input as FormatException.
 */
#include "core/standard_message_codec.h"

#include "core/format_exception.h"
#include "core/utf8_text.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

// These numbers are the message format itself, so both sides must agree on them. A byte without a
// case in readValue(), such as 5, is rejected as an unknown type.
enum TypeByte : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kByteList = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

constexpr std::uint8_t kSize16 = 254;
constexpr std::uint8_t kSize32 = 255;

// Hostile input could otherwise nest lists until the reader runs out of stack.
constexpr int kMaxDepth = 512;

// Being noreturn, it can end the default branch of readValue() without a return value.
[[noreturn]] void corrupted(const QString &detail = {})
{
    throw FormatException(detail.isEmpty() ? QStringLiteral("Message corrupted")
                                           : QStringLiteral("Message corrupted: %1").arg(detail));
}

class Writer
{
public:
    explicit Writer(QByteArray &buffer) : m_buffer(buffer) {}

    void writeValue(const EncodableValue &value)
    {
        // The type held by the variant selects the write() overload, and with it the type byte.
        std::visit([this](const auto &alternative) { write(alternative); },
                   static_cast<const EncodableVariant &>(value));
    }

private:
    void write(std::monostate) { writeByte(kNull); }
    void write(bool value) { writeByte(value ? kTrue : kFalse); }
    void write(std::int32_t value) { writeScalar(kInt32, value, 1); }
    void write(std::int64_t value) { writeScalar(kInt64, value, 1); }
    // Of the scalars only this one is padded; the integers pass alignment 1, which adds nothing.
    // At the start of a buffer a double takes 16 bytes: the type at 0, seven zero bytes, and the
    // value from 8.
    void write(double value) { writeScalar(kFloat64, value, 8); }

    void write(const QString &value)
    {
        writeByte(kString);
        writeBytes(value.toUtf8());
    }

    void write(const QByteArray &value)
    {
        writeByte(kByteList);
        writeBytes(value);
    }

    void write(const std::vector<std::int32_t> &value) { writeTyped(kInt32List, value); }
    void write(const std::vector<std::int64_t> &value) { writeTyped(kInt64List, value); }
    void write(const std::vector<float> &value) { writeTyped(kFloat32List, value); }
    void write(const std::vector<double> &value) { writeTyped(kFloat64List, value); }

    void write(const EncodableList &value)
    {
        writeByte(kList);
        writeSize(value.size());
        for (const EncodableValue &element : value)
            writeValue(element);
    }

    void write(const EncodableMap &value)
    {
        writeByte(kMap);
        // The size counts pairs, not values: each entry then follows as its key and its value.
        writeSize(value.size());
        for (const auto &[key, element] : value) {
            writeValue(key);
            writeValue(element);
        }
    }

    void writeByte(std::uint8_t byte) { m_buffer.append(char(byte)); }

    template <typename T> void writeRaw(const T *values, std::size_t count)
    {
        // An empty vector's data() may be null, which memcpy must not see.
        if (count == 0)
            return;
        const qsizetype start = m_buffer.size();
        m_buffer.resize(start + qsizetype(count * sizeof(T)));
        // Writes byte by byte order into the grown buffer, whose address need not be aligned for
        // T.
        qToLittleEndian<T>(values, qsizetype(count), m_buffer.data() + start);
    }

    template <typename T> void writeScalar(std::uint8_t type, T value, int alignment)
    {
        writeByte(type);
        writeAlignment(alignment);
        writeRaw(&value, 1);
    }

    // The padding comes after the size, since the size's own length shifts the elements. Two
    // doubles at the start of a buffer give the type at 0, the size at 1, six zero bytes and the
    // elements from 8 to 23. An empty list is padded too, and readTyped() skips that padding in
    // the same way.
    template <typename T> void writeTyped(std::uint8_t type, const std::vector<T> &values)
    {
        writeByte(type);
        writeSize(values.size());
        writeAlignment(sizeof(T));
        writeRaw(values.data(), values.size());
    }

    void writeBytes(const QByteArray &bytes)
    {
        writeSize(std::size_t(bytes.size()));
        m_buffer.append(bytes);
    }

    void writeSize(std::size_t size)
    {
        // Sizes up to 253 are the byte itself, as 254 and 255 announce a longer form. So 300
        // becomes 254, 0x2C, 0x01, and 70,000 becomes 255, 0x70, 0x11, 0x01, 0x00.
        if (size < kSize16) {
            writeByte(std::uint8_t(size));
        } else if (size <= std::numeric_limits<std::uint16_t>::max()) {
            const auto value = std::uint16_t(size);
            writeByte(kSize16);
            writeRaw(&value, 1);
        } else if (size <= std::numeric_limits<std::uint32_t>::max()) {
            const auto value = std::uint32_t(size);
            writeByte(kSize32);
            writeRaw(&value, 1);
        } else {
            throw FormatException(QStringLiteral("Value too large for the message format"));
        }
    }

    void writeAlignment(int alignment)
    {
        // With 9 bytes in the buffer and alignment 8 the misalignment is 1, so seven zeros bring
        // the size to 16.
        const qsizetype misalignment = m_buffer.size() % alignment;
        if (misalignment != 0)
            m_buffer.append(alignment - misalignment, '\0');
    }

    QByteArray &m_buffer;
};

class Reader
{
public:
    Reader(QByteArrayView data, qsizetype &offset) : m_data(data), m_offset(offset)
    {
        // Keeps remaining() from being negative. An offset equal to the size passes here and fails
        // at the first readByte().
        if (m_offset < 0 || m_offset > m_data.size())
            corrupted();
    }

    EncodableValue readValue(int depth = 0)
    {
        // The outermost value has depth 0 and its elements depth 1, so 511 lists around a number
        // can be read and 512 cannot.
        if (depth >= kMaxDepth)
            throw FormatException(QStringLiteral("Message nested too deeply"));
        const std::uint8_t type = readByte();
        switch (type) {
        case kNull:
            return {};
        case kTrue:
            return true;
        case kFalse:
            return false;
        case kInt32:
            return readScalar<std::int32_t>(1);
        case kInt64:
            return readScalar<std::int64_t>(1);
        case kFloat64:
            return readScalar<double>(8);
        case kString:
            return utf8Text(readBytes(readSize()));
        case kByteList:
            // Copies the bytes, so the result does not point into the message.
            return readBytes(readSize()).toByteArray();
        case kInt32List:
            return readTyped<std::int32_t>();
        case kInt64List:
            return readTyped<std::int64_t>();
        case kFloat32List:
            return readTyped<float>();
        case kFloat64List:
            return readTyped<double>();
        case kList: {
            // Every element takes at least one byte, which bounds the reservation.
            const std::uint32_t count = readSize();
            require(count);
            EncodableList list;
            // Each element takes at least one byte of input but 32 bytes in memory: cap the
            // reservation so a forged count cannot ask for many times the message's size.
            list.reserve(std::min<std::uint32_t>(count, 4096));
            // A count above 4096 is still read in full; the list then grows as elements arrive.
            for (std::uint32_t i = 0; i < count; ++i)
                list.push_back(readValue(depth + 1));
            return list;
        }
        case kMap: {
            const std::uint32_t count = readSize();
            // A key and a value take at least one byte each. The count is widened before doubling,
            // so that it does not wrap at 32 bits where qsizetype is wider.
            require(qsizetype(count) * 2);
            EncodableMap map;
            for (std::uint32_t i = 0; i < count; ++i) {
                // The key has a statement of its own because C++ does not fix the order in which
                // function arguments are evaluated, and it must be read before its value.
                EncodableValue key = readValue(depth + 1);
                map.append(std::move(key), readValue(depth + 1));
            }
            return map;
        }
        default:
            corrupted(QStringLiteral("unknown type %1").arg(type));
        }
    }

private:
    qsizetype remaining() const { return m_data.size() - m_offset; }

    void require(qsizetype count) const
    {
        // Compares with what is left instead of adding to the offset, so a large count cannot
        // overflow the sum.
        if (count > remaining())
            corrupted();
    }

    std::uint8_t readByte()
    {
        require(1);
        return std::uint8_t(m_data[m_offset++]);
    }

    template <typename T> void readRaw(T *values, std::size_t count)
    {
        const auto length = qsizetype(count * sizeof(T));
        require(length);
        if (count == 0)
            return;
        qFromLittleEndian<T>(m_data.data() + m_offset, qsizetype(count), values);
        m_offset += length;
    }

    template <typename T> T readScalar(int alignment)
    {
        readAlignment(alignment);
        T value{};
        readRaw(&value, 1);
        return value;
    }

    template <typename T> std::vector<T> readTyped()
    {
        const std::uint32_t count = readSize();
        readAlignment(sizeof(T));
        // Checked before the vector is created, so a count larger than the message can hold fails
        // without allocating memory for it.
        require(qsizetype(count) * qsizetype(sizeof(T)));
        std::vector<T> values(count);
        readRaw(values.data(), count);
        return values;
    }

    QByteArrayView readBytes(std::uint32_t size)
    {
        require(size);
        // The view points into the message and is valid only as long as that data; readValue()
        // turns it into a value of its own at once.
        const QByteArrayView bytes = m_data.sliced(m_offset, size);
        m_offset += size;
        return bytes;
    }

    std::uint32_t readSize()
    {
        const std::uint8_t byte = readByte();
        if (byte < kSize16)
            return byte;
        // A longer form than needed is accepted: 254, 5, 0 reads as 5 although the writer would
        // use one byte.
        if (byte == kSize16) {
            std::uint16_t value = 0;
            readRaw(&value, 1);
            return value;
        }
        std::uint32_t value = 0;
        readRaw(&value, 1);
        return value;
    }

    // Padding is skipped, not checked, so a peer that pads with garbage still reads.
    void readAlignment(int alignment)
    {
        // Mirrors writeAlignment(): from offset 1 with alignment 8 it moves on by 7 to offset 8.
        const qsizetype misalignment = m_offset % alignment;
        if (misalignment != 0) {
            require(alignment - misalignment);
            m_offset += alignment - misalignment;
        }
    }

    QByteArrayView m_data;
    qsizetype &m_offset;
};

} // namespace

const StandardMessageCodec &StandardMessageCodec::instance()
{
    static const StandardMessageCodec codec;
    return codec;
}

QByteArray StandardMessageCodec::encodeMessage(const EncodableValue &value) const
{
    QByteArray buffer;
    writeValue(buffer, value);
    return buffer;
}

EncodableValue StandardMessageCodec::decodeMessage(QByteArrayView message) const
{
    if (message.isEmpty())
        return {};
    qsizetype offset = 0;
    EncodableValue value = readValue(message, offset);
    // readValue() stops after one value, so anything left over shows up only in this comparison.
    if (offset != message.size())
        corrupted(QStringLiteral("unexpected bytes after the value"));
    return value;
}

void StandardMessageCodec::writeValue(QByteArray &buffer, const EncodableValue &value) const
{
    Writer(buffer).writeValue(value);
}

EncodableValue StandardMessageCodec::readValue(QByteArrayView data, qsizetype &offset) const
{
    // The offset is advanced while reading, so after an exception it may stand in the middle of
    // the value.
    return Reader(data, offset).readValue();
}
