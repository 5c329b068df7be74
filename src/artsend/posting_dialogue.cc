/*
 * Leads the poster by questions to ComposeArticle. RunPostingDialogue takes one key and branches
 * to FollowUp or NewArticle; both turn the typed name into a GroupEntry, and FollowUp also settles
 * on an existing article file, whose path goes along to ComposeArticle. A refused answer shows one
 * error line and returns false up to the caller, so the dialogue ends there instead of asking
 * again. StartArtsend has to run first, since the dialogue relies on the console and the newsgroup
 * table it starts.
 */
#include "artsend/posting_dialogue.h"

#include <string>

#include "artsend/compose.h"
#include "artsend/line_editor.h"
#include "common/config.h"
#include "common/console.h"
#include "common/startup.h"
#include "common/paths.h"
#include "common/text.h"
#include "news/active.h"
#include "news/article_number.h"
#include "news/article_path.h"
#include "news/header_table.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace artsend {

using common::AskYesNo;
using common::ColorWrite;
using common::FileExists;
using common::GetKey;
using common::NewLine;
using common::ReadLine;
using common::ShowBanner;
using common::ShowError;
using common::StartProgram;
using common::YesNoEcho;
using common::kAtCursor;
using common::kBlack;
using common::kGroupNameCapacity;
using common::kLightCyan;
using common::kLightGreen;
using common::kLineEnd;
using common::kNothing;
using common::kWhite;
using news::ArticleNumberText;
using news::ArticlePath;
using news::FindGroup;
using news::GroupEntry;
using news::HeaderValue;
using news::ListGroupNames;
using news::LoadHeaderSettings;
using news::ParseArticleNumber;
using news::RecordArticleHeaders;
using news::StartNews;

namespace {

// Asks for a newsgroup until the answer is not "?", which lists them.
std::string AskGroup(std::string_view prompt) {
  std::string name;
  do {
    NewLine();
    ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, prompt, kNothing);
    ReadLine(&name, kGroupNameCapacity, kLightGreen, kLineEnd);
    if (name == "?") ListGroupNames();
  } while (name == "?");
  return name;
}

// The group typed at a group prompt; "*" lists every group and is none.
GroupEntry* KnownGroup(const std::string& name) {
  // After the list, "*" still ends in the error line and a null result, which the callers turn
  // into false; only "?" leads back to the prompt.
  if (name == "*") ListGroupNames();
  GroupEntry* group = name == "*" ? nullptr : FindGroup(name);
  if (group == nullptr) ShowError(name + " is not a valid newsgroup.");
  return group;
}

bool NewArticle() {
  GroupEntry* group = KnownGroup(AskGroup("Newsgroup to post to: "));
  if (group == nullptr) return false;
  NewLine();
  // The empty path stands for "no article is answered"; FollowUp passes a real one.
  return ComposeArticle(*group, "");
}

bool FollowUp() {
  std::string name = AskGroup("In which group was the message posted? ");
  GroupEntry* group = KnownGroup(name);
  if (group == nullptr) return false;
  // Tested before the range is built, so that the prompt never offers "from 1 to 0".
  if (group->High == 0) {
    ShowError(name + " has no messages.");
    return false;
  }
  // A Low of 0 is offered as 1: with Low 0 and High 7 the prompt reads "from 1 to 7".
  uint32_t lower = group->Low == 0 ? 1 : group->Low;
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack,
             "Valid article numbers are from " + ArticleNumberText(lower) + " to " + ArticleNumberText(group->High) +
                 ". Article? ",
             kNothing);
  // Room for every number an active file holds (ten digits).
  std::string answer;
  ReadLine(&answer, 10, kLightGreen, kLineEnd);
  uint32_t number = 0;
  if (!ParseArticleNumber(answer, &number)) {
    ShowError("Numeric argument expected.");
    return false;
  }
  std::string path = ArticlePath(*group, number);
  // The range was only shown, and the number is not compared with it here. The file decides,
  // because a number inside the range may belong to an article that is gone.
  if (!FileExists(path)) {
    ShowError("Article not found.");
    return false;
  }
  // Has to come before HeaderValue, which takes the subject from the headers recorded here.
  RecordArticleHeaders(path);
  ColorWrite(kAtCursor, kAtCursor, kLightCyan, kBlack, ArticleNumberText(number) + ": " + HeaderValue("subject"), kLineEnd);
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Is this the article you want? ", kNothing);
  // A "no" stops at the &&, so nothing is composed and the run ends with false.
  return AskYesNo(YesNoEcho::kEchoAndEndLine) && ComposeArticle(*group, path);
}

}  // namespace

void StartArtsend(int argc, char** argv) {
  StartProgram(argc, argv);
  LoadHeaderSettings();
  StartNews();
}

bool RunPostingDialogue() {
  ShowBanner("Artsend");
  NewLine();
  ColorWrite(kAtCursor, kAtCursor, kWhite, kBlack, "Is this message in response to some other message? ", kNothing);
  uint8_t key = GetKey(kLightGreen, 1);
  // A key without a character starts a new article; its scan code is read
  // with it, so that it never types a letter at the group prompt.
  if (key == 0) platform::ReadKey();
  // Any key but Y or y counts as "no" and starts a new article.
  if (key == 'Y' || key == 'y') return FollowUp();
  return NewArticle();
}

}  // namespace artsend
