#include "artsend/external_editor.h"

#include "common/config.h"
#include "platform/exec.h"
#include "platform/files.h"

namespace artsend {

using common::Cfg;

int RunExternalEditor(std::string_view file, int* status) {
  *status = 0;
  // The editor knows nothing of drive letters: it gets the file's host path.
  return platform::ExecProgramArgs(Cfg().EPATH, {platform::ExistingHostPath(file)}, status);
}

std::string EditorErrorText(int code) {
  switch (code) {
    case 2: return "Editor Not Found - (DOS-2)";
    case 3: return "Editor Path Bad - (DOS-3)";
    case 5: return "Editor File access denied - (DOS-5)";
    case 8: return "Editor Exec: Insufficient memory - (DOS-8)";
    case 10: return "Editor Exec: Invalid environment - (DOS-10)";
    default: return "";
  }
}

}  // namespace artsend
