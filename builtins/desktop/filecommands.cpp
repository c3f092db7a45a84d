#include "filecommands.h"

// clang-format off
constexpr StatementForm kFileStatement = StatementForm("file commands").startsWith("file")
    .pattern(R"(^file((?:copy)|(?:cut)|(?:rename)|(?:delete)|(?:open)|(?:read)|(?:write))\((.+)\))")
    .colour(HighlightRun::Command, 9, "filecut").colour(HighlightRun::Command, 10, "filerename")
    .colour(HighlightRun::Command, 11, "filedelete").colour(HighlightRun::Command, 12, "fileopen")
    .colour(HighlightRun::Command, 13, "filecopy").colour(HighlightRun::Command, 14, "filewrite");
constexpr StatementForm kFolderStatement = StatementForm("folder commands").startsWith("folder")
    .pattern(R"(^folder((?:copy)|(?:delete)|(?:create)|(?:open))\((.+)\))")
    .colour(HighlightRun::Command, 15, "folderdelete").colour(HighlightRun::Command, 16, "foldercreate")
    .colour(HighlightRun::Command, 17, "foldercopy").colour(HighlightRun::Command, 18, "folderopen");
// clang-format on
