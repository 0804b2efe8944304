# tessaly_embed_texts(<target> <folder> <extension> <header> <namespace>)
# Embeds every <folder>/**/*.<extension> into a generated header <header> as
# `<namespace>::kTexts`, an array of {name, text} where name is the path under <folder> without
# the extension. Texts stay plain files that are easy to read, edit and review.
function(tessaly_embed_texts target folder extension header namespace)
  file(GLOB_RECURSE files ${folder}/*.${extension})
  list(SORT files)
  file(GLOB_RECURSE folders LIST_DIRECTORIES true ${folder}/*)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files} ${folders} ${folder})

  set(entries "")
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name ${folder} ${file})
    string(REGEX REPLACE "\\.${extension}$" "" name ${name})
    file(READ ${file} text)
    string(APPEND entries "    {\"${name}\", R\"tessaly_text(${text})tessaly_text\"},\n")
  endforeach()

  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${header})
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${folder})
  file(WRITE ${out}.new
    "#pragma once\n// Generated from ${source}/*.${extension}; edit those files instead.\n"
    "#include <string_view>\n\nnamespace ${namespace} {\n\n"
    "struct EmbeddedText {\n  std::string_view name;\n  std::string_view text;\n};\n\n"
    "inline constexpr EmbeddedText kTexts[] = {\n${entries}};\n\n}\n")
  configure_file(${out}.new ${out} COPYONLY)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
