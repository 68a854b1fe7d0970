// Cipra, the encoder of the member ID for the character's click: what it
// writes fits the room callers set aside, and decodes back to the ID.
#include "cipra.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The name labels each instance, both through PrintTo in failure messages and through the name
// generator of the instantiation below.
struct TIdCase {
  const char* name;
  std::string id;
  friend void PrintTo(const TIdCase& c, std::ostream* os) { *os << c.name; }
};

// Bytes 1 to 255, one of each; zero is left out because Encode takes the ID as a C string, which
// would end at a zero byte.
std::string EveryByte() {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

class CipraIds : public ::testing::TestWithParam<TIdCase> {};

TEST_P(CipraIds, FitsTheRoomAndDecodesBack) {
  const std::string& id = GetParam().id;
  const size_t room = CCipra::BufferSize(id.size());
  // Bytes past the room show any write beyond it.
  std::vector<char> buffer(room + 8, '\x7F');
  // Only the room starts zeroed, so strlen ends inside it; the 0x7F bytes after it stay as a
  // guard.
  std::fill(buffer.begin(), buffer.begin() + static_cast<long>(room), '\0');
  int written = CCipra::Encode(id.c_str(), buffer.data());
  EXPECT_EQ(static_cast<size_t>(written), std::strlen(buffer.data()));
  // At most four encoded characters for each byte of the ID.
  EXPECT_LE(static_cast<size_t>(written), 4 * id.size());
  for (size_t i = room; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\x7F') << "written past the room at " << i;
  // Starts non-empty, so the Empty case shows Decode really wrote an empty ID.
  std::string back = "not decoded";
  EXPECT_TRUE(CCipra::Decode(buffer.data(), &back));
  EXPECT_EQ(back, id);
}

INSTANTIATE_TEST_SUITE_P(Ids, CipraIds,
                         ::testing::Values(TIdCase{"Demo", "demo"}, TIdCase{"Empty", ""}, TIdCase{"OneByte", "a"},
                                           TIdCase{"KoreanCp949", "\xB1\xE8\xC5\xE4"},
                                           TIdCase{"Long", std::string(200, 'x')}, TIdCase{"EveryByte", EveryByte()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three equal letters give six characters, two for each; each pair differs from the one beside it,
// and the plain letters never show.
TEST(Cipra, TheSameLetterEncodesDifferentlyByPlace) {
  std::vector<char> buffer(CCipra::BufferSize(3), '\0');
  CCipra::Encode("aaa", buffer.data());
  std::string text(buffer.data());
  ASSERT_EQ(text.size(), 6u);
  EXPECT_NE(text.substr(0, 2), text.substr(2, 2));
  EXPECT_NE(text.substr(2, 2), text.substr(4, 2));
  EXPECT_EQ(text.find("aaa"), std::string::npos);
}

// Odd lengths, non-hex letters, lowercase and a space are all refused, as is "A7"; a refused
// Decode must leave the kept ID untouched.
TEST(Cipra, TextsThatNoEncodingMadeAreRefused) {
  std::string id = "kept";
  for (const char* text : {"C3A", "ZZ", "c3a18c91", "C3 A1", "A7"}) EXPECT_FALSE(CCipra::Decode(text, &id)) << text;
  EXPECT_EQ(id, "kept");
}

}  // namespace
