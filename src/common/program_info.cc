/*
 * Holds the help text of the suite's programs and answers the arguments that end a program before
 * its work starts. AnswerHelpOrVersion gets its text from HelpText, which finds the program's row
 * in kHelp and lets Fill put the shared passages in place of the marks. RefuseArguments takes its
 * usage line from the same text, so the error message and the help cannot differ. Both functions
 * return when the program should go on and otherwise leave through std::exit, so a caller needs no
 * result to check. AnswerHelpOrVersion has to come first, or RefuseArguments would reject --help
 * as an unknown option.
 */
#include "common/program_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/config.h"
#include "platform/exit_chain.h"

namespace common {

namespace {

// One row of kHelp. name is compared exactly with the name a program passes in. text must begin
// with its usage on one line ended by a newline, because RefuseArguments cuts it there, and may
// hold the marks that Fill replaces.
struct ProgramHelp {
  const char* name;
  const char* text;
};

// What the programs share at start-up: how drello.cfg is found and the exit
// codes of a configuration that cannot be used.
constexpr const char* kConfigFiles =
    "  drello.cfg   the site's configuration: looked for in the folder named by\n"
    "               $DRELLO, then in the current folder, the program's folder and\n"
    "               the folders of $PATH\n";
// Eight values are named for the eight codes 15 to 22, so a value added to the list also moves the
// end of the range. Used only through "@EXIT@", where kEndExitCodes follows directly; the closing
// newline keeps the two apart.
constexpr const char* kConfigExitCodes =
    "  14    drello.cfg not found or not readable, no user or handle, or an\n"
    "        editor without its path (or a path without its editor)\n"
    "  15-22 a value missing from drello.cfg: sysname, logname, spool, libdir,\n"
    "        sigdir, news, logfile, port\n";
constexpr const char* kEndExitCodes =
    "  130   ended by Ctrl-C; 129 by a hang-up, 131 by Ctrl-\\, 143 by SIGTERM\n"
    "  141   its output went into a pipe that was closed\n"
    "  203   out of memory (\"Runtime error 203\"); another \"Runtime error n\"\n"
    "        (a file it could not read, write or delete) ends with n\n"
    "When standard output is not a terminal, the \"Error:\", \"FAILED\" and\n"
    "\"Warning:\" lines go to standard error.\n";

// The table HelpText searches; a program without a row here gets an empty help. A mark stands
// where a line begins, since the passage put there brings its own indent and closing newline, and
// occurs at most once in a text, since Fill replaces only the first. The programs that read
// drello.cfg use "@CONFIG@" and "@EXIT@"; drello-install, which writes that file, uses "@END@" and
// so leaves out the codes 14 to 22.
const ProgramHelp kHelp[] = {
    {"artsend",
     "Usage: artsend\n"
     "Posts one news article: asks whether it follows up an article, for the\n"
     "newsgroup and the subject, lets you write the body in its line editor or in\n"
     "the editor drello.cfg names, files the article in the news tree and queues\n"
     "it for every neighbour whose sys entry takes the group.\n"
     "\nArguments: none.\n"
     "\nFiles read:\n"
     "@CONFIG@"
     "  LIBDIR/news/active, headers, seq, sys, modrecdg   the news control files\n"
     "  SIGDIR/<user>                                     the signature\n"
     "\nExit status:\n"
     "  0     the article was posted: filed in its groups and queued\n"
     "  1     it was not posted, or not everywhere: an \"Error:\" line, a group or\n"
     "        article not found, a moderated group, Abort, a \"no\" to the\n"
     "        article shown\n"
     "  2     an argument was given: artsend takes none\n"
     "@EXIT@"},
    {"dialsys",
     "Usage: dialsys [-x#] [-e] [-p] [-fname] system\n"
     "Calls one neighbour: finds it in L.sys, dials it through the Hayes modem\n"
     "on the serial port drello.cfg names, logs in with the chat script, hands\n"
     "the line to uucico, hangs up, then runs uuxqt.\n"
     "\nArguments:\n"
     "  system   the neighbour to call, as named in L.sys\n"
     "  -x#      debug level #, also passed to uucico\n"
     "  -e       do not run uuxqt after the transfer\n"
     "  -p, -fname, -h, -lname   passed on to uucico\n"
     "\nFiles read:\n"
     "@CONFIG@"
     "  LIBDIR/uucp/L.sys   how each neighbour is called\n"
     "\nExit status:\n"
     "  0     the call was made and uucico (and uuxqt) ended with status 0\n"
     "  1     the call failed (no L.sys entry, the line in use, no CONNECT, a\n"
     "        chat word not seen, Esc), or uucico or uuxqt could not be\n"
     "        started or ended with another status\n"
     "  2     an option dialsys does not know, no system or two, a bad -x value\n"
     "@EXIT@"},
    {"joblist",
     "Usage: joblist [-d jobnumber | ?]\n"
     "Lists the queued UUCP jobs of every neighbour (number, requestor, size,\n"
     "date, command), or deletes one job by its number. A neighbour's queue kept\n"
     "by Taylor UUCP is read in its layout; its jobs go by their names.\n"
     "\nArguments:\n"
     "  -d jobnumber   delete the job of that number (or Taylor job of that name)\n"
     "  ?              show the usage\n"
     "\nFiles read:\n"
     "@CONFIG@"
     "  LIBDIR/uucp/L.sys   the neighbours\n"
     "  SPOOL/uucp/         the queued jobs, one folder per neighbour (Taylor UUCP:\n"
     "                      C./, D./, D.X/ in a folder named by the whole name)\n"
     "\nExit status:\n"
     "  0     the jobs were listed, the job deleted, or ? showed the usage\n"
     "  1     an \"Error:\" or \"FAILED\" line: L.sys or a queue folder could not\n"
     "        be read (or does not exist), the job was not found or not deleted\n"
     "  2     an option joblist does not know, -d without a job number, or an\n"
     "        argument more\n"
     "@EXIT@"},
    {"spoolsum",
     "Usage: spoolsum\n"
     "Prints one line per neighbour with the number of its queued command files\n"
     "and execute files.\n"
     "\nArguments: none.\n"
     "\nFiles read:\n"
     "@CONFIG@"
     "  LIBDIR/uucp/L.sys   the neighbours\n"
     "  SPOOL/uucp/         the queue, one folder per neighbour (Taylor UUCP: C./\n"
     "                      and X./ in a folder named by the whole name)\n"
     "\nExit status:\n"
     "  0     the summary was shown (also \"No uucp jobs queued\")\n"
     "  1     an \"Error:\" line: no L.sys, a queue folder that does not exist\n"
     "        or cannot be read\n"
     "  2     an argument was given: spoolsum takes none\n"
     "@EXIT@"},
    {"grpdirs",
     "Usage: grpdirs\n"
     "Creates the folder of every newsgroup of the active file below the news\n"
     "folder; folders that exist are left as they are.\n"
     "\nArguments: none.\n"
     "\nFiles read:\n"
     "@CONFIG@"
     "  LIBDIR/news/active, headers   the newsgroups and the header settings\n"
     "\nExit status:\n"
     "  0     the folder of every group is there\n"
     "  1     a folder could not be made (\"FAILED. Error 3 (path not found)\"),\n"
     "        or the active or headers file could not be read\n"
     "  2     an argument was given: grpdirs takes none\n"
     "@EXIT@"},
    {"drello-expire",
     "Usage: drello-expire [-n] [-m days]\n"
     "Removes the articles older than their group's expiry (the active file's\n"
     "third field, in days; 0: never) by the time of their file, and the other\n"
     "copies of each (its Xref line) that are the same article; raises each\n"
     "group's low number to the lowest article left; forgets the history\n"
     "entries older than the longest expiry plus a margin. Files being written\n"
     "are never touched; a filing's temporary copy older than a day is removed.\n"
     "\nArguments:\n"
     "  -n        show what would be removed (one line per file and the history\n"
     "            count) and change nothing\n"
     "  -m days   keep the history that many days beyond the longest expiry\n"
     "            (7 unless given)\n"
     "\nFiles read:\n"
     "@CONFIG@"
     "  LIBDIR/news/active    the groups and their expiry; low numbers written\n"
     "  LIBDIR/news/history   the Message-IDs of the articles taken\n"
     "  NEWS/                 the news tree\n"
     "\nExit status:\n"
     "  0     everything that had expired was removed (or, with -n, listed)\n"
     "  1     a folder that could not be read, a file that could not be removed,\n"
     "        the active file or the history that could not be read or written;\n"
     "        the rest was still done\n"
     "  2     an option drello-expire does not know, -m without a number\n"
     "@EXIT@"},
    {"drello-rnews",
     "Usage: drello-rnews [file...]\n"
     "Files the news batches the neighbours send: uuxqt runs it as rnews with a\n"
     "batch on its standard input. Reads \"#! rnews <bytes>\" batches, single\n"
     "articles, and batches compressed with compress or gzip (\"#! cunbatch\",\n"
     "\"#! gunbatch\", or gzip data alone). Each article new to the history is\n"
     "filed in those of its groups the site carries, with the site's name in\n"
     "front of its Path, and queued for every neighbour whose sys entry takes one\n"
     "of them, except the ones it came through. What is no article is kept in\n"
     "SPOOL/news/bad/ and named in the news log.\n"
     "\nArguments:\n"
     "  file   read these files instead of the standard input (\"-\": the\n"
     "         standard input)\n"
     "\nFiles read:\n"
     "@CONFIG@"
     "  LIBDIR/news/active, sys, history   the groups, the neighbours, the\n"
     "                                     Message-IDs taken before\n"
     "\nEnvironment: UU_MACHINE (set by uuxqt) names the neighbour the batch\n"
     "came from, which does not get it back.\n"
     "\nExit status:\n"
     "  0     every article was filed, or dropped as a duplicate or for groups\n"
     "        the site does not carry\n"
     "  1     something was kept in SPOOL/news/bad/ or could not be filed,\n"
     "        queued or remembered (an \"Error:\" line says what)\n"
     "  2     an option drello-rnews does not know\n"
     "@EXIT@"},
    {"drello-install",
     "Usage: drello-install\n"
     "Sets up a new DRELLO site in one dialogue: asks for a drive and a base\n"
     "folder, lets you change the working paths, creates the folder tree,\n"
     "copies the suite's programs, documentation and sample control files into\n"
     "it and writes a first drello.cfg. Over an existing site it replaces the\n"
     "programs and documentation and keeps drello.cfg and the control files.\n"
     "\nArguments: none.\n"
     "\nFiles read:\n"
     "  the suite's programs, from the installer's own folder\n"
     "  share/drello/   the documentation and the sample control files (l.sys,\n"
     "                  active, dist, modrecdg, sys, batcher.cfg, headers),\n"
     "                  beside the installer's folder\n"
     "\nEnvironment: DRELLO_DRIVE_<LETTER> names the folder a drive stands for\n"
     "(\"/\" when unset); DRELLO_PORT_0 the serial device of port 0.\n"
     "\nExit status:\n"
     "  0     the site was laid out: every folder made, every file copied or\n"
     "        kept, drello.cfg written or kept\n"
     "  1     not, or not all of it: a folder or a copy that FAILED, drello.cfg\n"
     "        not written, not enough space, N to a question\n"
     "  2     an argument was given: drello-install takes none\n"
     "@END@"},
};

// Works on its own copy of the text, so the table keeps its marks. A mark the text does not have
// is passed over: the text of artsend has "@CONFIG@" and "@EXIT@" replaced and nothing done for
// "@END@".
std::string Fill(std::string text) {
  // Needs a name of its own: the list below keeps only a pointer into this string, which has to
  // stay valid until the loop is done.
  const std::string exit_codes = std::string(kConfigExitCodes) + kEndExitCodes;
  // All three pairs must be of one type for the braced list, here two const char pointers, which
  // is why the joined string goes in through c_str().
  for (auto [mark, with] : {std::pair{"@CONFIG@", kConfigFiles}, std::pair{"@EXIT@", exit_codes.c_str()},
                            std::pair{"@END@", kEndExitCodes}}) {
    size_t at = text.find(mark);
    // find gives npos for a missing mark, and replace at that position would throw. The length
    // removed is that of the mark, 8 characters for "@CONFIG@", whatever the length of the
    // passage.
    if (at != std::string::npos) text.replace(at, std::strlen(mark), with);
  }
  return text;
}

}  // namespace

// Compares characters, with upper and lower case distinct, and stops at the first row that fits.
// The marks are filled in anew on each call.
std::string HelpText(std::string_view program) {
  for (const ProgramHelp& h : kHelp)
    if (program == h.name) return Fill(h.text);
  // Callers need no special case for the empty text: AnswerHelpOrVersion then prints nothing, and
  // RefuseArguments leaves out its usage line.
  return {};
}

// The name is not looked up in kHelp, so a program without a row there still has a version line.
std::string VersionText(std::string_view program) {
  return std::string(program) + " (" + kProductName + ")\n";
}

void AnswerHelpOrVersion(int argc, char** argv, std::string_view program) {
  // argv[0] and one argument make 2. With "artsend --help x" argc is 3, so this returns and leaves
  // the arguments to whatever the program does next.
  if (argc != 2) return;
  std::string_view arg = argv[1];
  std::string text;
  // Only the whole words count. A "-h" falls through to the return, which dialsys needs because it
  // passes that option on to uucico.
  if (arg == "--help")
    text = HelpText(program);
  else if (arg == "--version")
    text = VersionText(program);
  else
    return;
  std::fputs(text.c_str(), stdout);
  // Output may sit in the buffer until the flush, so a full disk can show only here. ferror also
  // catches an error met earlier, in fputs. Either one turns the exit status from 0 to 1, so a
  // script that saves the help can tell that it is incomplete.
  std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

void RefuseArguments(int argc, char** argv, std::string_view program) {
  // Also covers an argc of 0, so argv[1] is read only when there is an argument.
  if (argc < 2) return;
  std::string arg = argv[1];
  std::string name(program);
  // Only the first argument is named. "-x" gives "unknown option -x" and "foo" gives "unexpected
  // argument foo"; a lone "-" counts as an option, an empty argument does not.
  std::string problem = !arg.empty() && arg[0] == '-' ? "unknown option " : "unexpected argument ";
  std::string usage = HelpText(program);
  // Keeps the first line with its newline: for "Usage: artsend" the newline is at position 14 and
  // 15 characters stay. With an empty help text find gives npos, and npos + 1 wraps round to 0, so
  // usage stays empty.
  usage = usage.substr(0, usage.find('\n') + 1);
  // For "artsend foo" this makes three lines: "artsend: unexpected argument foo", "Usage: artsend"
  // and "Try 'artsend --help' for more."
  std::string text = name + ": " + problem + arg + "\n" + usage + "Try '" + name + " --help' for more.\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  std::exit(platform::kExitUsage);
}

}  // namespace common
