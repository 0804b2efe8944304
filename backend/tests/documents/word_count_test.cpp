// The one word definition: the header's live count reads the same table of cases.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "documents/word_count.hpp"

namespace tessaly::testing {
namespace {

TEST(WordCount, AgreesWithTheInterfaceOnEveryCase) {
  std::ifstream file(TESSALY_WORD_CASES);
  ASSERT_TRUE(file) << TESSALY_WORD_CASES;
  std::stringstream text;
  text << file.rdbuf();
  const auto table = nlohmann::json::parse(text.str());
  ASSERT_GT(table["cases"].size(), 10u);
  for (const auto& row : table["cases"]) {
    const auto sample = row[0].get<std::string>();
    EXPECT_EQ(documents::count_words(sample), row[1].get<size_t>()) << nlohmann::json(sample);
  }
}

}  // namespace
}  // namespace tessaly::testing
