#pragma once
// The lists of accepted code, written by the build (tool kelpo_codeprint, cmake/JobCode.cmake):
// one CodeObject::Line() per line.
namespace kelpo::jobcode {

// A database freshly made by the installed engine: the engine's own system objects.
const char* EngineCode();
// The built template of schema version 10: the engine's objects and the program's.
const char* TemplateCode();
// db/kelpo10.code: the program's objects of each earlier revision of the template, every
// revision opened by a line "revision <name>".
const char* EarlierTemplateCode();

}  // namespace kelpo::jobcode
