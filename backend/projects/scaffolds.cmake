# Embeds the outline and style-guide scaffolds (scaffolds/*.md) into tessaly::projects as a
# generated header, so the texts stay plain Markdown files that are easy to edit and review.
file(GLOB scaffold_files ${CMAKE_CURRENT_LIST_DIR}/scaffolds/*.md)
list(SORT scaffold_files)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scaffold_files} ${CMAKE_CURRENT_LIST_DIR}/scaffolds)

set(scaffold_entries "")
foreach(scaffold_file IN LISTS scaffold_files)
  get_filename_component(scaffold_name ${scaffold_file} NAME_WE)
  file(READ ${scaffold_file} scaffold_text)
  string(APPEND scaffold_entries "    {\"${scaffold_name}\", R\"tessaly_md(${scaffold_text})tessaly_md\"},\n")
endforeach()

set(scaffold_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/projects)
file(WRITE ${scaffold_dir}/scaffold_texts.hpp.new
  "#pragma once\n// Generated from backend/projects/scaffolds/*.md; edit those files instead.\n"
  "#include <string_view>\n\nnamespace tessaly::projects::embedded {\n\n"
  "struct ScaffoldText {\n  std::string_view name;\n  std::string_view text;\n};\n\n"
  "inline constexpr ScaffoldText kScaffolds[] = {\n${scaffold_entries}};\n\n}\n")
configure_file(${scaffold_dir}/scaffold_texts.hpp.new ${scaffold_dir}/scaffold_texts.hpp COPYONLY)
target_include_directories(tessaly_projects PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
