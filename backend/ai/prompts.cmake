# Embeds the prompt templates (prompts/<feature>/<name>.txt) into tessaly::ai as a generated
# header, so prompts stay plain text files that are easy to read, edit and review.
file(GLOB_RECURSE prompt_files ${CMAKE_CURRENT_LIST_DIR}/prompts/*.txt)
list(SORT prompt_files)
file(GLOB prompt_folders LIST_DIRECTORIES true ${CMAKE_CURRENT_LIST_DIR}/prompts/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${prompt_files} ${prompt_folders} ${CMAKE_CURRENT_LIST_DIR}/prompts)

set(prompt_entries "")
foreach(prompt_file IN LISTS prompt_files)
  file(RELATIVE_PATH prompt_name ${CMAKE_CURRENT_LIST_DIR}/prompts ${prompt_file})
  string(REGEX REPLACE "\\.txt$" "" prompt_name ${prompt_name})
  file(READ ${prompt_file} prompt_text)
  string(APPEND prompt_entries "    {\"${prompt_name}\", R\"tessaly_prompt(${prompt_text})tessaly_prompt\"},\n")
endforeach()

set(prompt_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/ai)
file(WRITE ${prompt_dir}/prompt_texts.hpp.new
  "#pragma once\n// Generated from backend/ai/prompts/*/*.txt; edit those files instead.\n"
  "#include <string_view>\n\nnamespace tessaly::ai::embedded {\n\n"
  "struct PromptText {\n  std::string_view name;\n  std::string_view text;\n};\n\n"
  "inline constexpr PromptText kPrompts[] = {\n${prompt_entries}};\n\n}\n")
configure_file(${prompt_dir}/prompt_texts.hpp.new ${prompt_dir}/prompt_texts.hpp COPYONLY)
target_include_directories(tessaly_ai PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
