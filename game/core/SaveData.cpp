/*
 * Converts progress to and from a .NET binary-formatter stream holding one object. ToBytes writes
 * a fixed layout: header, one library, the class with its member names and types, the values, and
 * an end mark. FromBytes walks the same sections but accepts more, such as extra libraries, other
 * ids and members in another order. Both work from the kMembers table, so names, types and values
 * can't drift apart. The reader stops at the first fault and returns its message and no data, so a
 * caller never gets a partly filled object.
 */
#include "game/core/SaveData.h"

#include <array>
#include <climits>
#include <cstddef>
#include <string_view>

namespace StandardAssets {

namespace {

static_assert(sizeof(int) == 4, "the save stream stores every number as a 32-bit integer");

// MS-NRBF record types used by the save stream.
constexpr std::uint8_t kSerializationHeader = 0;
constexpr std::uint8_t kClassWithMembersAndTypes = 5;
constexpr std::uint8_t kMessageEnd = 11;
constexpr std::uint8_t kBinaryLibrary = 12;

constexpr std::uint8_t kPrimitiveKind = 0; // BinaryTypeEnumeration.Primitive
constexpr std::uint8_t kBoolean = 1;       // PrimitiveTypeEnumeration.Boolean
constexpr std::uint8_t kInt32 = 8;         // PrimitiveTypeEnumeration.Int32

// Written twice, in the header and in the class record; FromBytes insists that the two agree but
// accepts any number except 0.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kNoHeaders = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
// Links the class record to its library, so it too is written twice. It differs from the root id
// 1.
constexpr std::int32_t kLibraryId = 2;
constexpr std::string_view kLibraryName =
    "Assembly-Vantro, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Compared byte for byte on reading, so changing it would make existing save files fail to load.
constexpr std::string_view kClassName = "StandardAssets.SaveData";

// A stream may declare more than one library; more than this many is not a save file.
constexpr std::size_t kMaxLibraries = 16;

// The members in field order, which is also the order they are written in. Exactly one of the two
// pointers is set and says whether the member is a Boolean or an Int32.
struct Member {
    // The name as stored in the file, and the key by which the reader finds the member; renaming
    // the C++ field doesn't require changing it.
    std::string_view name;
    bool SaveData::*flag;
    int SaveData::*number;

    // Derives the type code from whichever pointer is set, so the table can't declare one type and
    // store another.
    constexpr std::uint8_t Primitive() const { return flag ? kBoolean : kInt32; }
};

// A new entry changes the stream's size and member count: kStreamSize has to follow, and FromBytes
// then rejects streams written with the old count.
constexpr Member kMembers[] = {
    {"privacyPolicyAccepted", &SaveData::privacyPolicyAccepted, nullptr},
    {"level", nullptr, &SaveData::level},
    {"coins", nullptr, &SaveData::coins},
    {"healthLevel", nullptr, &SaveData::healthLevel},
    {"damageLevel", nullptr, &SaveData::damageLevel},
    {"speedLevel", nullptr, &SaveData::speedLevel},
    {"levelStarts", nullptr, &SaveData::levelStarts},
    {"tutorial1Learned", &SaveData::tutorial1Learned, nullptr},
    {"tutorial2Learned", &SaveData::tutorial2Learned, nullptr},
    {"tutorial3Learned", &SaveData::tutorial3Learned, nullptr},
};
constexpr std::size_t kMemberCount = std::size(kMembers);

// Size of a string with its length prefix, which grows by one byte for every 7 bits. The 70-byte
// library name takes 1 + 70 = 71; a 200-byte string would take 2 + 200 = 202.
constexpr std::size_t StringSize(std::string_view s) {
    std::size_t prefix = 1;
    for (std::size_t n = s.size(); n >= 0x80; n >>= 7) ++prefix;
    return prefix + s.size();
}

// Adds up the sections in the order ToBytes writes them: 17 + 76 + 33 + 132 + 24 + 28 + 1 = 311
// bytes. Numbers have a fixed width, so the size doesn't depend on the progress stored.
constexpr std::size_t StreamSize() {
    std::size_t size = 1 + 4 * 4;                                // header
    size += 1 + 4 + StringSize(kLibraryName);                    // library
    size += 1 + 4 + StringSize(kClassName) + 4;                  // class, object id, member count
    for (const Member& m : kMembers) size += StringSize(m.name); // member names
    size += 2 * kMemberCount + 4;                                // kinds, primitive types, library id
    for (const Member& m : kMembers) size += m.flag ? 1 : 4;     // values
    return size + 1;                                             // message end
}
// Stops the build when the table or a name changes without the constant in the header.
static_assert(StreamSize() == SaveData::kStreamSize);

class Writer {
public:
    // Appends to the caller's vector and keeps only a reference, so the vector must outlive the
    // writer.
    explicit Writer(std::vector<std::uint8_t>& target) : out(target) {}

    void Byte(std::uint8_t v) { out.push_back(v); }

    void Int32(std::int32_t v) {
        // Lowest byte first, whatever the machine's own order: 258 goes out as 2, 1, 0, 0. The
        // unsigned copy makes -1 come out as four bytes of 255.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
    }

    // LengthPrefixedString: the byte length in 7-bit groups, low group first, high bit = more follow.
    void String(std::string_view s) {
        std::size_t n = s.size();
        // For 200 bytes the loop emits 0xC8 (the low 7 bits, 72, plus the high bit), leaves n at
        // 1, and the line after it emits 0x01.
        for (; n >= 0x80; n >>= 7) out.push_back(static_cast<std::uint8_t>((n & 0x7F) | 0x80));
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), s.begin(), s.end());
    }

private:
    std::vector<std::uint8_t>& out;
};

// Text from the stream, shown in a message: at most 64 bytes, anything unprintable as '?'.
std::string Quoted(std::string_view s) {
    constexpr std::size_t kShown = 64;
    std::string q = "'";
    for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
        // Made unsigned so that bytes from 0x80 up don't turn negative where char is signed.
        const auto c = static_cast<unsigned char>(s[i]);
        q += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (s.size() > kShown) q += "...";
    return q + "'";
}

std::string PrimitiveName(std::uint8_t type) {
    if (type == kBoolean) return "Boolean";
    if (type == kInt32) return "Int32";
    return std::to_string(type);
}

// Reads the stream front to back. Every read checks the bytes that remain first; on failure the
// message names the byte offset where the bad or missing data starts.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> stream) : bytes(stream) {}

    std::size_t Offset() const { return pos; }
    // Can't wrap below zero, because pos moves only past bytes that have been checked to exist.
    std::size_t Remaining() const { return bytes.size() - pos; }

    // Returns false so that a reading function can report and leave in one statement.
    bool Fail(std::size_t at, const std::string& what) {
        error = "at byte " + std::to_string(at) + ": " + what;
        return false;
    }

    bool Byte(std::uint8_t& v, std::string_view what) {
        if (!Need(1, what)) return false;
        v = bytes[pos++];
        return true;
    }

    bool Int32(std::int32_t& v, std::string_view what) {
        if (!Need(4, what)) return false;
        std::uint32_t u = 0;
        // Each byte is widened to unsigned before the shift, so a high byte of 0x80 or more
        // doesn't shift into a sign bit.
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[pos + i]) << (8 * i);
        pos += 4;
        v = static_cast<std::int32_t>(u);
        return true;
    }

    // A LengthPrefixedString. The view points into the stream; nothing is allocated from the length.
    bool String(std::string_view& v, std::string_view what) {
        // Kept for the messages about the length itself, which point at its first byte and not at
        // where reading stopped.
        const std::size_t start = pos;
        std::uint64_t length = 0;
        for (int group = 0;; ++group) {
            std::uint8_t b = 0;
            if (!Byte(b, "the length of " + std::string(what))) return false;
            // Five groups carry 35 bits, enough for any 32-bit length; a fifth byte that still
            // announces more is refused, which also bounds the loop.
            if (group == 4 && (b & 0x80))
                return Fail(start, "malformed length of " + std::string(what) + ": longer than 5 bytes");
            // Undoes the writer's grouping: 0xC8, 0x01 gives 72 + (1 << 7) = 200. The 64-bit sum
            // holds all 35 bits, so an oversized length reaches the check below uncut.
            length |= static_cast<std::uint64_t>(b & 0x7F) << (7 * group);
            if (!(b & 0x80)) break;
        }
        if (length > INT32_MAX)
            return Fail(start, "length " + std::to_string(length) + " of " + std::string(what) +
                                   " is larger than any string can be");
        // Checked before the view is made, so a false length can't reach beyond the stream.
        if (length > Remaining())
            return Fail(pos, "truncated: " + std::string(what) + " needs " + std::to_string(length) +
                                 " bytes, " + std::to_string(Remaining()) + " remain");
        v = std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), length);
        pos += length;
        return true;
    }

    std::string error;

private:
    // Compares with what is left and doesn't add n to pos, so the test can't overflow. It consumes
    // nothing.
    bool Need(std::size_t n, std::string_view what) {
        if (Remaining() >= n) return true;
        return Fail(pos, "truncated: " + std::string(what) + " needs " + std::to_string(n) +
                             (n == 1 ? " byte, " : " bytes, ") + std::to_string(Remaining()) + " remain");
    }

    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

bool ReadRecordType(Reader& r, std::uint8_t expected, std::string_view name) {
    // Taken before the read moves on, so a mismatch is reported at the type byte itself.
    const std::size_t at = r.Offset();
    std::uint8_t type = 0;
    if (!r.Byte(type, std::string(name) + " record type")) return false;
    if (type != expected)
        return r.Fail(at, "expected " + std::string(name) + " (record type " + std::to_string(expected) +
                              "), found record type " + std::to_string(type));
    return true;
}

bool ReadInt32Equal(Reader& r, std::int32_t expected, std::string_view what) {
    const std::size_t at = r.Offset();
    std::int32_t v = 0;
    if (!r.Int32(v, what)) return false;
    if (v != expected)
        return r.Fail(at, std::string(what) + " is " + std::to_string(v) + ", expected " +
                              std::to_string(expected));
    return true;
}

} // namespace

std::vector<std::uint8_t> SaveData::ToBytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(kStreamSize);
    Writer w(out);

    w.Byte(kSerializationHeader);
    w.Int32(kRootId);
    w.Int32(kNoHeaders);
    w.Int32(kMajorVersion);
    w.Int32(kMinorVersion);

    w.Byte(kBinaryLibrary);
    w.Int32(kLibraryId);
    w.String(kLibraryName);

    w.Byte(kClassWithMembersAndTypes);
    w.Int32(kRootId);
    w.String(kClassName);
    w.Int32(static_cast<std::int32_t>(kMemberCount));
    for (const Member& m : kMembers) w.String(m.name);
    // Two separate runs follow: first a kind for every member, then a primitive type for every
    // member. Pairing them member by member would break the layout.
    for (std::size_t i = 0; i < kMemberCount; ++i) w.Byte(kPrimitiveKind);
    for (const Member& m : kMembers) w.Byte(m.Primitive());
    w.Int32(kLibraryId);

    // Values carry no names or tags; their place in the table's order is all that identifies them.
    for (const Member& m : kMembers) {
        if (m.flag)
            w.Byte(this->*m.flag ? 1 : 0);
        else
            w.Int32(this->*m.number);
    }

    w.Byte(kMessageEnd);
    return out;
}

// Checks structure strictly, since later sections can be understood only through earlier ones:
// names fix the order, the order fixes the types, and the types fix how many bytes each value
// takes.
SaveData::ReadResult SaveData::FromBytes(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    // Holds the reader by reference, so it picks up the message present when it is called.
    const auto failed = [&r] { return ReadResult{std::nullopt, r.error}; };

    // Serialization header. The root object id is checked against the class record below.
    if (!ReadRecordType(r, kSerializationHeader, "the serialization header")) return failed();
    const std::size_t rootAt = r.Offset();
    std::int32_t rootId = 0;
    if (!r.Int32(rootId, "the root object id")) return failed();
    // Refused here because the class record only has to repeat this number, and two zeros would
    // agree.
    if (rootId == 0) {
        r.Fail(rootAt, "root object id is 0");
        return failed();
    }
    // The header id only matters to remoting calls; the .NET reader does not look at it.
    std::int32_t headerId = 0;
    if (!r.Int32(headerId, "the header id") || !ReadInt32Equal(r, kMajorVersion, "the major version") ||
        !ReadInt32Equal(r, kMinorVersion, "the minor version"))
        return failed();

    // One or more libraries, then the class record.
    std::array<std::int32_t, kMaxLibraries> libraries{};
    std::size_t libraryCount = 0;
    for (;;) {
        const std::size_t at = r.Offset();
        std::uint8_t type = 0;
        if (!r.Byte(type, "the next record type")) return failed();
        // The class ends the list only after at least one library; coming first, it falls into the
        // error below.
        if (type == kClassWithMembersAndTypes && libraryCount > 0) break;
        if (type != kBinaryLibrary) {
            r.Fail(at, libraryCount == 0
                           ? "expected a library (record type 12), found record type " + std::to_string(type)
                           : "expected a library (record type 12) or the class (record type "
                             "5), found record type " +
                                 std::to_string(type));
            return failed();
        }
        // Tested before the new id is stored, so a seventeenth library is reported and not written
        // past the array.
        if (libraryCount == kMaxLibraries) {
            r.Fail(at, "more than " + std::to_string(kMaxLibraries) + " libraries");
            return failed();
        }
        const std::size_t idAt = r.Offset();
        std::int32_t id = 0;
        std::string_view name;
        if (!r.Int32(id, "the library id")) return failed();
        if (id <= 0) {
            r.Fail(idAt, "library id " + std::to_string(id) + " is not positive");
            return failed();
        }
        for (std::size_t i = 0; i < libraryCount; ++i) {
            if (libraries[i] == id) {
                r.Fail(idAt, "library id " + std::to_string(id) + " is declared twice");
                return failed();
            }
        }
        // The name is read only to step over it; any library name is accepted.
        if (!r.String(name, "the library name")) return failed();
        libraries[libraryCount++] = id;
    }

    // Class record: the object itself, with its member list.
    const std::size_t objectAt = r.Offset();
    std::int32_t objectId = 0;
    if (!r.Int32(objectId, "the object id")) return failed();
    if (objectId != rootId) {
        r.Fail(objectAt, "object id " + std::to_string(objectId) + " is not the root object id " +
                             std::to_string(rootId));
        return failed();
    }
    const std::size_t classAt = r.Offset();
    std::string_view className;
    if (!r.String(className, "the class name")) return failed();
    if (className != kClassName) {
        r.Fail(classAt, "class " + Quoted(className) + " is not " + Quoted(kClassName));
        return failed();
    }
    const std::size_t countAt = r.Offset();
    std::int32_t memberCount = 0;
    if (!r.Int32(memberCount, "the member count")) return failed();
    // An exact count, together with the unknown and duplicate checks below, means that every table
    // member is present exactly once.
    if (memberCount != static_cast<std::int32_t>(kMemberCount)) {
        r.Fail(countAt,
               "member count " + std::to_string(memberCount) + ", expected " + std::to_string(kMemberCount));
        return failed();
    }

    // order[i] is the index in kMembers of the i-th member of the stream.
    std::array<std::size_t, kMemberCount> order{};
    std::array<bool, kMemberCount> seen{};
    for (std::size_t i = 0; i < kMemberCount; ++i) {
        const std::size_t at = r.Offset();
        std::string_view name;
        if (!r.String(name, "a member name")) return failed();
        std::size_t k = 0;
        while (k < kMemberCount && kMembers[k].name != name) ++k;
        if (k == kMemberCount) {
            r.Fail(at, "unknown member " + Quoted(name));
            return failed();
        }
        if (seen[k]) {
            r.Fail(at, "member " + Quoted(name) + " appears twice");
            return failed();
        }
        seen[k] = true;
        order[i] = k;
    }
    for (std::size_t i = 0; i < kMemberCount; ++i) {
        const std::size_t at = r.Offset();
        std::uint8_t kind = 0;
        if (!r.Byte(kind, "a member kind")) return failed();
        if (kind != kPrimitiveKind) {
            r.Fail(at, "member " + Quoted(kMembers[order[i]].name) + " has kind " + std::to_string(kind) +
                           ", expected 0 (primitive)");
            return failed();
        }
    }
    for (std::size_t i = 0; i < kMemberCount; ++i) {
        const std::size_t at = r.Offset();
        const Member& m = kMembers[order[i]];
        std::uint8_t primitive = 0;
        if (!r.Byte(primitive, "a primitive type")) return failed();
        // Must match the table exactly: a Boolean takes one byte and an Int32 four, so a wrong
        // type would shift every later value.
        if (primitive != m.Primitive()) {
            r.Fail(at, "member " + Quoted(m.name) + " has primitive type " + PrimitiveName(primitive) +
                           ", expected " + PrimitiveName(m.Primitive()));
            return failed();
        }
    }
    const std::size_t libraryAt = r.Offset();
    std::int32_t libraryId = 0;
    if (!r.Int32(libraryId, "the class's library id")) return failed();
    bool declared = false;
    // Any declared library will do, not just the first and not just id 2.
    for (std::size_t i = 0; i < libraryCount; ++i) declared = declared || libraries[i] == libraryId;
    if (!declared) {
        r.Fail(libraryAt, "class refers to library " + std::to_string(libraryId) + ", which is not declared");
        return failed();
    }

    // Values, in the stream's member order.
    SaveData data;
    for (std::size_t i = 0; i < kMemberCount; ++i) {
        const Member& m = kMembers[order[i]];
        const std::string what = "the value of " + std::string(m.name);
        if (m.flag) {
            // Any byte but 0 is true, as the .NET reader takes it.
            std::uint8_t v = 0;
            if (!r.Byte(v, what)) return failed();
            data.*m.flag = v != 0;
        } else {
            std::int32_t v = 0;
            if (!r.Int32(v, what)) return failed();
            data.*m.number = v;
        }
    }

    // The message ends here; like the .NET reader, whatever follows is not looked at.
    if (!ReadRecordType(r, kMessageEnd, "the end of message")) return failed();
    return ReadResult{data, {}};
}

} // namespace StandardAssets
