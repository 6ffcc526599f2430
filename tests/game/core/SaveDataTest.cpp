/*
 * Checks the save file stream byte by byte, in both directions. Layout states the expected bytes
 * with fixed offsets and Build assembles the same format from a Shape, so the writer and the
 * reader are each compared with bytes made without them. Splice and Patch instead start from the
 * written stream of Distinct and damage it at a chosen offset. The tests then require either an
 * equal record or an error that names the right byte, which ErrorOffset extracts from the message.
 */
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using StandardAssets::SaveData;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The length matters as well as the text: 70 characters and one length byte fill offsets 22 to 92.
// A longer or shorter name would shift every later offset used in these tests.
const std::string kLibraryName = "Assembly-Vantro, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kClassName = "StandardAssets.SaveData";

// Lowest byte first, whatever the byte order of the host: 0x11223344 becomes 44 33 22 11. Going
// through the unsigned type makes negative values wrap, so -1 becomes four FF bytes.
Bytes Le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

// Length-prefixed text; the test streams only need one- and two-byte lengths.
Bytes Text(const std::string& s) {
    Bytes b;
    if (s.size() < 0x80) {
        b.push_back(static_cast<std::uint8_t>(s.size()));
    } else {
        // The low seven bits come first, with the top bit saying that another byte follows. A
        // length of 200 gives 0xC8 (72 plus the top bit) and then 1, since 72 + 1 * 128 = 200.
        b.push_back(static_cast<std::uint8_t>((s.size() & 0x7F) | 0x80));
        b.push_back(static_cast<std::uint8_t>(s.size() >> 7));
    }
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes Flag(bool v) {
    return {static_cast<std::uint8_t>(v ? 1 : 0)};
}

// Every field differs from the others and from zero where the type allows, and the numbers cover
// sign and byte order.
SaveData Distinct() {
    SaveData d;
    d.privacyPolicyAccepted = true;
    d.level = 7;
    d.coins = -123456;
    d.healthLevel = 0x11223344;
    d.damageLevel = 3;
    d.speedLevel = INT_MAX;
    d.levelStarts = INT_MIN;
    d.tutorial1Learned = true;
    // The only false flag, set between two true ones, so that reading it in place of either
    // neighbour shows up.
    d.tutorial2Learned = false;
    d.tutorial3Learned = true;
    return d;
}

// The offset is written out by hand rather than computed, so that LayoutBytes can check it against
// the bytes gathered so far.
struct Row {
    std::size_t offset;
    Bytes content;
    const char* what;
};

// The file layout, row by row, with the offset each row starts at.
std::vector<Row> Layout(const SaveData& d) {
    return {
        {0, {0}, "header record type"},
        {1, Le32(1), "root object id"},
        {5, Le32(-1), "header id"},
        {9, Le32(1), "major version"},
        {13, Le32(0), "minor version"},
        {17, {12}, "library record type"},
        {18, Le32(2), "library id"},
        {22, Text(kLibraryName), "library name"},
        {93, {5}, "class record type"},
        {94, Le32(1), "object id"},
        {98, Text(kClassName), "class name"},
        {122, Le32(10), "member count"},
        {126,
         [] {
             // Each name carries its own length byte: 22 bytes for the first name, 6 for level,
             // and 132 for all ten, which is why the next row starts at 126 + 132 = 258.
             Bytes b;
             for (const char* n :
                  {"privacyPolicyAccepted", "level", "coins", "healthLevel", "damageLevel", "speedLevel",
                   "levelStarts", "tutorial1Learned", "tutorial2Learned", "tutorial3Learned"}) {
                 const Bytes t = Text(n);
                 b.insert(b.end(), t.begin(), t.end());
             }
             return b;
         }(),
         "member names"},
        {258, Bytes(10, 0), "member kinds"},
        {268, {1, 8, 8, 8, 8, 8, 8, 1, 1, 1}, "primitive types"},
        {278, Le32(2), "class library id"},
        {282, Flag(d.privacyPolicyAccepted), "privacyPolicyAccepted"},
        {283, Le32(d.level), "level"},
        {287, Le32(d.coins), "coins"},
        {291, Le32(d.healthLevel), "healthLevel"},
        {295, Le32(d.damageLevel), "damageLevel"},
        {299, Le32(d.speedLevel), "speedLevel"},
        {303, Le32(d.levelStarts), "levelStarts"},
        {307, Flag(d.tutorial1Learned), "tutorial1Learned"},
        {308, Flag(d.tutorial2Learned), "tutorial2Learned"},
        {309, Flag(d.tutorial3Learned), "tutorial3Learned"},
        {310, {11}, "message end record type"},
    };
}

// Joins the rows into one stream. A row whose predecessor has the wrong length is reported by
// name, and the remaining rows are still added, so one slip can produce several messages.
Bytes LayoutBytes(const SaveData& d) {
    Bytes b;
    for (const Row& row : Layout(d)) {
        EXPECT_EQ(b.size(), row.offset) << row.what << " starts at the wrong offset";
        b.insert(b.end(), row.content.begin(), row.content.end());
    }
    EXPECT_EQ(b.size(), SaveData::kStreamSize);
    return b;
}

void ExpectSameBytes(const Bytes& actual, const Bytes& expected) {
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
    // continues after it.
    ASSERT_EQ(actual.size(), expected.size());
    int mismatches = 0;
    // Stops after eight differences, because one missing or extra field would otherwise report
    // nearly every byte behind it.
    for (std::size_t i = 0; i < expected.size() && mismatches < 8; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "byte " << i << ": " << int(actual[i]) << ", expected " << int(expected[i]);
            ++mismatches;
        }
    }
}

// The offset a reader error names ("at byte N: ..."), or -1 when it names none.
long ErrorOffset(const std::string& error) {
    const std::string prefix = "at byte ";
    // Since -1 is never a valid offset, an error without a position fails every comparison with an
    // expected one.
    if (error.rfind(prefix, 0) != 0) return -1;
    std::size_t end = 0;
    const long n = std::stol(error.substr(prefix.size()), &end);
    // The number must be followed directly by a colon. In "at byte 12: ..." stol consumes two
    // characters, so the character at 8 + 2 is checked and 12 is returned.
    return error.compare(prefix.size() + end, 1, ":") == 0 ? n : -1;
}

// The written stream with `erase` bytes at `offset` replaced by `insert`.
Bytes Splice(std::size_t offset, std::size_t erase, const Bytes& insert) {
    // Always the stream of Distinct, so a change that the reader should tolerate must still give
    // back Distinct. With erase 0 this is a plain insertion, and offset 311 appends after the end.
    Bytes b = Distinct().ToBytes();
    b.erase(b.begin() + static_cast<long>(offset), b.begin() + static_cast<long>(offset + erase));
    b.insert(b.begin() + static_cast<long>(offset), insert.begin(), insert.end());
    return b;
}
// Overwrites in place: the length stays the same, so the offsets of everything behind the change
// still hold.
Bytes Patch(std::size_t offset, const Bytes& with) {
    return Splice(offset, with.size(), with);
}

// Streams of other legal shapes: other libraries, another member order.
struct Shape {
    // The defaults describe the stream the writer makes, so each test sets only what differs.
    // Nothing here forces a legal shape; the rejection tests use repeated library ids and repeated
    // or missing members.
    std::vector<std::pair<std::int32_t, std::string>> libraries = {{2, kLibraryName}};
    std::int32_t classLibrary = 2;
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; // indices in field order
};

// Assembles a stream without using Layout or the writer. The library records come first, then the
// class record with its member tables, and the values last.
Bytes Build(const Shape& shape, const SaveData& d) {
    struct Field {
        const char* name;
        std::uint8_t primitive;
        Bytes value;
    };
    // The position in this array is the index that Shape::order refers to, so it has to stay in
    // field order.
    const Field fields[] = {
        {"privacyPolicyAccepted", 1, Flag(d.privacyPolicyAccepted)},
        {"level", 8, Le32(d.level)},
        {"coins", 8, Le32(d.coins)},
        {"healthLevel", 8, Le32(d.healthLevel)},
        {"damageLevel", 8, Le32(d.damageLevel)},
        {"speedLevel", 8, Le32(d.speedLevel)},
        {"levelStarts", 8, Le32(d.levelStarts)},
        {"tutorial1Learned", 1, Flag(d.tutorial1Learned)},
        {"tutorial2Learned", 1, Flag(d.tutorial2Learned)},
        {"tutorial3Learned", 1, Flag(d.tutorial3Learned)},
    };
    Bytes b;
    const auto add = [&b](const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); };
    add({0});
    add(Le32(1));
    add(Le32(-1));
    add(Le32(1));
    add(Le32(0));
    for (const auto& [id, name] : shape.libraries) {
        add({12});
        add(Le32(id));
        add(Text(name));
    }
    add({5});
    add(Le32(1));
    add(Text(kClassName));
    // Taken from the order list, so the count agrees with the tables even for nine or eleven
    // members; such a stream is wrong only in how many members it has.
    add(Le32(static_cast<std::int32_t>(shape.order.size())));
    // Names, kinds, types and values are four separate runs, not one block per member. All the
    // runs must follow the same order, or a value would be read under another member's name.
    for (int k : shape.order) add(Text(fields[k].name));
    for (std::size_t i = 0; i < shape.order.size(); ++i) add({0});
    for (int k : shape.order) add({fields[k].primitive});
    add(Le32(shape.classLibrary));
    for (int k : shape.order) add(fields[k].value);
    add({11});
    return b;
}

TEST(SaveDataStream, WritesTheLayoutByteForByte) {
    ExpectSameBytes(Distinct().ToBytes(), LayoutBytes(Distinct()));
}

TEST(SaveDataStream, FreshRecordIsTheLayoutWithEveryValueZero) {
    const Bytes bytes = SaveData{}.ToBytes();
    ExpectSameBytes(bytes, LayoutBytes(SaveData{}));
    // The 28 value bytes, four flags and six numbers of four bytes, are checked directly, so this
    // does not rest on the layout table alone.
    for (std::size_t i = 282; i < 310; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;

    const auto read = SaveData::FromBytes(bytes);
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(*read.data, SaveData{});
}

TEST(SaveDataStream, ReadsBackWhatItWrote) {
    SaveData allSet;
    allSet.privacyPolicyAccepted = allSet.tutorial1Learned = allSet.tutorial2Learned =
        allSet.tutorial3Learned = true;
    // -1 sets every bit and INT_MIN only the top one, which catches a lost sign or a dropped high
    // byte.
    allSet.level = allSet.coins = allSet.healthLevel = -1;
    allSet.damageLevel = allSet.speedLevel = allSet.levelStarts = INT_MIN;

    for (const SaveData& d : {Distinct(), SaveData{}, allSet}) {
        const auto read = SaveData::FromBytes(d.ToBytes());
        ASSERT_TRUE(read.data) << read.error;
        EXPECT_EQ(*read.data, d);
        EXPECT_EQ(read.error, "");
    }
}

TEST(SaveDataStream, ReadsOtherLegalShapes) {
    const SaveData d = Distinct();
    Shape reversed;
    reversed.order = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    Shape interleaved; // Booleans and numbers mixed, so each value is read with the size of its own member
    interleaved.order = {1, 7, 2, 0, 9, 3, 4, 8, 6, 5};
    Shape twoLibraries;
    twoLibraries.libraries = {{2, kLibraryName}, {7, "Other, Version=1.0.0.0"}};
    twoLibraries.classLibrary = 7;
    Shape longLibraryName; // 200 bytes: the length takes two bytes
    // The class refers to its library by id, and a name unlike the written one must not stop the
    // reader.
    longLibraryName.libraries = {{3, std::string(200, 'x')}};
    longLibraryName.classLibrary = 3;

    // All cases hold the values of Distinct. In the two-byte class name length, 0x97 gives 0x17 =
    // 23 with more to follow and 0x00 adds nothing, so the longer form still means 23 and must be
    // accepted.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"written shape built independently", Build(Shape{}, d)},
        {"members in reverse order", Build(reversed, d)},
        {"members interleaved", Build(interleaved, d)},
        {"two libraries, class in the second", Build(twoLibraries, d)},
        {"two-byte string length", Build(longLibraryName, d)},
        {"class name length in two bytes", Splice(98, 1, {0x97, 0x00})},
        // The .NET reader stops at the end of the message and takes any Boolean byte but 0 as true.
        {"a byte after the end of message", Splice(311, 0, {0})},
        {"a second whole stream after the end", Splice(311, 0, d.ToBytes())},
        {"another header id", Patch(5, Le32(0))},
    };
    for (const auto& c : cases) {
        const auto read = SaveData::FromBytes(c.bytes);
        ASSERT_TRUE(read.data) << c.name << ": " << read.error;
        EXPECT_EQ(*read.data, d) << c.name;
    }
}

TEST(SaveDataStream, AnyBooleanByteButZeroIsTrue) {
    const struct {
        std::size_t offset;
        // A pointer to member ties each offset to the one field it may change.
        bool SaveData::*flag;
    } flags[] = {
        {282, &SaveData::privacyPolicyAccepted},
        {307, &SaveData::tutorial1Learned},
        {308, &SaveData::tutorial2Learned},
        {309, &SaveData::tutorial3Learned},
    };
    for (const auto& f : flags) {
        for (const int byte : {0, 1, 2, 0x80, 0xFF}) {
            // Starting from a record of zeros and comparing whole records also shows that the byte
            // reaches no other field.
            Bytes b = SaveData{}.ToBytes();
            b[f.offset] = static_cast<std::uint8_t>(byte);
            const auto read = SaveData::FromBytes(b);
            ASSERT_TRUE(read.data) << "byte " << byte << " at " << f.offset << ": " << read.error;
            SaveData expected;
            expected.*f.flag = byte != 0;
            EXPECT_EQ(*read.data, expected) << "byte " << byte << " at " << f.offset;
        }
    }
}

TEST(SaveDataStream, EveryTruncationFailsCleanly) {
    const Bytes full = Distinct().ToBytes();
    for (std::size_t length = 0; length < full.size(); ++length) {
        // An exact-size copy, so a read past the end is caught by the address sanitizer.
        const Bytes prefix(full.begin(), full.begin() + static_cast<long>(length));
        const auto read = SaveData::FromBytes(prefix);
        EXPECT_FALSE(read.data) << "length " << length;
        // Running out of bytes must be reported as such, and not as a wrong value found in the
        // part that is there.
        EXPECT_NE(read.error.find("truncated"), std::string::npos)
            << "length " << length << ": " << read.error;
        const long at = ErrorOffset(read.error);
        EXPECT_GE(at, 0) << read.error;
        // The offset may equal the length, the position just past the last byte. For an empty
        // stream that leaves 0 as the only accepted answer.
        EXPECT_LE(at, static_cast<long>(length)) << read.error;
    }
}

TEST(SaveDataStream, RejectsDamagedStreams) {
    // Member names start at 126: privacyPolicyAccepted (126), level (148), coins (154).
    Shape undeclaredLibrary;
    // The extra record takes 1 + 4 + 6 = 11 bytes, which moves the class library id from 278 to
    // 289.
    undeclaredLibrary.libraries = {{2, kLibraryName}, {4, "Other"}};
    undeclaredLibrary.classLibrary = 3;
    Shape twiceDeclared;
    // The second record starts at 93, where the class would otherwise be, so its repeated id is at
    // 94.
    twiceDeclared.libraries = {{2, kLibraryName}, {2, "Other"}};
    Shape elevenMembers;
    // Every table has an eleventh entry and the last name occurs twice, yet the error must name
    // the count at 122 and not the repeated name.
    elevenMembers.order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9};
    Shape nineMembers;
    nineMembers.order = {0, 1, 2, 3, 4, 5, 6, 7, 8};

    // An error names the start of the faulty item, and for text that is its length byte: changing
    // the s of coins at 159 is reported at 154. When the damage makes the reader misread what
    // follows, the error comes later. With 12 at 93, the object id and class name are taken as a
    // library id and name, and the reader fails at 122, where it finds 10 instead of a record
    // type.
    const struct {
        const char* name;
        Bytes bytes;
        // A length that is valid but too large is reported behind its prefix, where the text would
        // begin: five bytes from 22 give 27. A malformed length is reported at 22 itself, even
        // when six bytes spell the correct value 70.
        long at; // offset the error must name
    } cases[] = {
        {"header record type", Patch(0, {1}), 0},
        {"library record type", Patch(17, {0}), 17},
        {"class where the library belongs", Patch(17, {5}), 17},
        {"class record type", Patch(93, {11}), 93},
        {"second library where the class belongs", Patch(93, {12}), 122},
        {"message end record type", Patch(310, {0}), 310},
        {"root object id", Patch(1, Le32(2)), 94},
        {"major version", Patch(9, Le32(2)), 9},
        {"minor version", Patch(13, Le32(1)), 13},
        {"library id 0", Patch(18, Le32(0)), 18},
        {"class name", Patch(99, {'s'}), 98},
        {"class name shortened", Patch(98, {22}), 98},
        {"member renamed", Patch(159, {'z'}), 154},
        {"member twice", Patch(155, {'l', 'e', 'v', 'e', 'l'}), 154},
        {"member count 11", Patch(122, Le32(11)), 122},
        {"member count huge", Patch(122, Le32(INT_MAX)), 122},
        {"member count negative", Patch(122, Le32(-1)), 122},
        {"eleven members", Build(elevenMembers, Distinct()), 122},
        {"nine members", Build(nineMembers, Distinct()), 122},
        {"member kind not primitive", Patch(260, {1}), 260},
        {"Boolean member typed Int32", Patch(268, {8}), 268},
        {"Int32 member typed Boolean", Patch(269, {1}), 269},
        {"Int32 member typed Int64", Patch(270, {9}), 270},
        {"class library id undeclared", Patch(278, Le32(3)), 278},
        {"class library id among two undeclared", Build(undeclaredLibrary, Distinct()), 289},
        {"library declared twice", Build(twiceDeclared, Distinct()), 94},
        {"library name length past the end", Patch(22, {0xFF}), 24},
        {"library name length 2^31-1", Splice(22, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}), 27},
        {"library name length over 2^31-1", Splice(22, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 22},
        {"library name length of six bytes", Splice(22, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 22},
        {"library name length of six bytes, small value", Splice(22, 1, {0xC6, 0x80, 0x80, 0x80, 0x80, 0x00}),
         22},
        {"member name length huge", Splice(126, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}), 131},
    };
    for (const auto& c : cases) {
        const auto read = SaveData::FromBytes(c.bytes);
        EXPECT_FALSE(read.data) << c.name;
        EXPECT_EQ(ErrorOffset(read.error), c.at) << c.name << ": " << read.error;
    }
}

TEST(SaveDataStream, ErrorsSayWhatWasWrong) {
    const struct {
        Bytes bytes;
        // The message must quote the name as found in the stream and give types by name, so that a
        // damaged file can be diagnosed from the error alone.
        const char* mentions;
    } cases[] = {
        {Patch(99, {'s'}), "'standardAssets.SaveData'"},
        {Patch(159, {'z'}), "'coinz'"},
        {Patch(269, {1}), "'level' has primitive type Boolean, expected Int32"},
        {Patch(310, {0}), "expected the end of message (record type 11), found record type 0"},
    };
    for (const auto& c : cases) {
        const auto read = SaveData::FromBytes(c.bytes);
        EXPECT_NE(read.error.find(c.mentions), std::string::npos) << read.error;
    }
}

} // namespace
