// mkman: writes the manual pages at build time. tutor's options come from
// the machine layer's option table itself; navhint takes none (it is never
// run here: it would start a shell).
//   mkman tutor DATADIR OUT    DATADIR: the installed course folder, absolute or
//                              relative to the installation prefix
//   mkman navhint OUT
#include <fstream>
#include <iostream>
#include <string>

#include "packaging/man_page.h"
#include "pc/options.h"

namespace {

// Fills a ManPage for the program named on the command line, renders it and writes the result to
// the output path. TutorPage and NavhintPage hold the wording as plain text, and main picks one of
// them, passes it to RenderManPage and reports by exit status whether the file was written. Only
// tutor's option list is drawn from the program's own table; keys, files, variables and exit
// statuses are typed in here and have to be kept in step with the programs by hand.
packaging::ManPage TutorPage(const std::string& dataDir) {
  packaging::ManPage page;
  page.program = "tutor";
  // RenderManPage heads section 6 "Games Manual". The number also has to agree with the "tutor(6)"
  // reference on navhint's page.
  page.section = 6;
  // The two join at compile time, so GRAFOLIN_VERSION must be defined as a string literal.
  page.version = "Grafolin " GRAFOLIN_VERSION;
  page.summary = "a Spanish spelling tutor";
  // Each element is one paragraph, and a comma ends it. Literals without a comma between them are
  // joined as they stand, so a line needs its trailing space to keep words apart, and a lost comma
  // would merge two paragraphs. The text stays free of roff: RoffEscape turns the hyphens of
  // --learner into minus signs later and copies the bytes of accented letters unchanged.
  page.description = {
      "Grafolin is a spelling tutor for Spanish on the 80x25 colour text screen. The learner works "
      "through twelve exercises of Spanish texts, each practising one group of letters or signs, "
      "and fills every blank with the right one. After the last page the exercise is graded; the "
      "wrong words flash on the replayed pages, and the rule card of each mistake can be read and "
      "its rule practised. A perfect grade moves on, a grade above 85 lets the learner choose, a "
      "lower one repeats the exercise.",
      "Without options the tutor runs as it was designed for the PC: in the terminal it was "
      "started from (which must be at least 80 columns by 25 rows), or in a window when there is "
      "no terminal and a display is there. With neither, and no key script to run it headless, "
      "it says what is missing and ends with status 69. Graphic screens are shown as sixel or "
      "kitty images, or with block symbols, where the terminal cannot show images.",
      "Every file the tutor opens is looked up in its working directory. An installed tutor makes "
      "its own: a folder under the user's state directory that holds links to the installed "
      "course and the learner's saved exercise. The tutor of a build tree uses the current "
      "directory when that holds the course, and otherwise the course folder built beside its "
      "bin folder.",
      "Several learners can share one computer: with --learner=NAME each has a folder of their own "
      "under the state directory, with their own saved exercise and a record of every grade "
      "(Grades.csv, one line a grade, written to disk before the grade is shown). A name is made "
      "of letters, digits, spaces, - and _, at most 32 characters. tutor --report prints, for each "
      "learner, the exercises done, the last and best grade of each, the time spent and the rules "
      "most often missed; --format=csv gives the whole class as one CSV table.",
      "At a blank the tutor takes only the keys of the exercise: the letters shown in its circles "
      "and its header, and the signs that stand for an accent, a capital or a punctuation mark. "
      "Accented letters and other characters typed on the keyboard are shown in the blank but "
      "never taken as an answer: the tutor forms á, ü, ¿, ¡ and the capitals "
      "itself from the letter in the blank and the sign typed. A page goes on by itself once its last blank "
      "is answered, after asking whether to correct it.",
  };
  // The values go in the order of ManOption's fields: name, argument, help. The name carries no
  // dashes, since RenderManPage writes them, and an option with an empty argument is printed
  // without "=". The page keeps the order of the table.
  for (const pc::OptionSpec& o : pc::OptionTable())
    page.options.push_back({std::string(o.name), std::string(o.argument), std::string(o.help)});
  // Printed in this order, with the terms in bold. Terms are plain text as well: the one that
  // begins with an apostrophe gets its protection from RoffEscape.
  page.keys = {
      {"a letter of the exercise",
       "fills the blank under the cursor (b or v, ll or y, g or j, r or "
       "rr: r asks on the bottom row which); the space bar when none "
       "belongs there"},
      {"' and ^",
       "in the accent exercises: an acute accent on the vowel in the blank, or the "
       "diaeresis on u; the space bar or Enter leaves the vowel without one"},
      {"+",
       "in the capitals exercise: the letter in the blank becomes a capital; the space bar "
       "makes it small, Enter keeps it as it is"},
      {"? ! . ,",
       "in the punctuation exercise: ? and ! open and close the question and "
       "exclamation marks in turn; a full stop makes the next letter a capital"},
      {"Enter",
       "in a question or a choice, confirms the one selected; on a picture or a message, "
       "goes on; at a blank of the accent, capitals and punctuation exercises, and when "
       "correcting a page, keeps what the blank shows. An answer pressed within a moment "
       "of a title screen's end is the title's and is dropped"},
      {"Left, Up", "go back to the previous blank"},
      {"Left, Right, Tab", "in a question or a choice, move between its answers"},
      {"F1", "the help page of the exercise"},
      {"F2", "saves the number of the current exercise"},
      {"F3", "takes up the saved exercise again"},
      {"Esc", "leaves, after asking"},
  };
  // An absolute course folder is printed as given, and a relative one is put under the word
  // PREFIX: "share/course" becomes "PREFIX/share/course", while "/opt/course" stays the same.
  // PREFIX, NAME and $XDG_STATE_HOME are meant for the reader and are not expanded. These terms
  // come out in italics, unlike those of the other lists.
  page.files = {
      {dataDir.starts_with("/") ? dataDir : "PREFIX/" + dataDir,
       "the course: exercise catalogue and texts, rule cards, practices, help pages, pictures, "
       "the page background, and the graphics drivers and fonts (PREFIX is the folder above the "
       "tutor's bin folder: /usr for the package)"},
      {"$XDG_STATE_HOME/grafolin",
       "the working directory of an installed tutor (by default "
       "~/.local/state/grafolin): links to the course files, refreshed "
       "at every start, and the learner's Paused.Dat"},
      {"Paused.Dat",
       "the number of the exercise saved with F2; when it cannot be written (a "
       "read-only file or folder, a full disk), F2 says why and nothing is lost"},
      {"$XDG_STATE_HOME/grafolin/learners/NAME",
       "the working directory of the learner named with --learner, installed or not: links to the "
       "course, the learner's Paused.Dat, Grades.csv and Reviews.csv"},
      {"Grades.csv",
       "a named learner's record: one line a grade, date and time (YYYY-MM-DDTHH:MM:SS), "
       "exercise, grade, errors, blanks, seconds spent, and the rule code of each wrong "
       "blank separated by spaces"},
      {"Reviews.csv",
       "a named learner's review log: one line a review of a rule, date and time, course, "
       "rule code and rating (1 again, 2 hard, 3 good); the rules due are worked out from it "
       "and offered after the welcome"},
  };
  // Nothing is looked up in the environment here, so the page does not depend on the account that
  // builds it. The two display variables share an entry because HasWindowSystem in pc/boot.cpp is
  // satisfied by either one, provided it is not empty.
  page.environment = {
      {"XDG_STATE_HOME",
       "where the per-user working directory is made; ignored unless it is an "
       "absolute path"},
      {"HOME", "the default of XDG_STATE_HOME is $HOME/.local/state"},
      {"DISPLAY, WAYLAND_DISPLAY", "without a terminal, a window is opened when either is set"},
      {"COLORTERM", "truecolor or 24bit: exact VGA colours in the terminal"},
  };
  // Statuses 64 and 69 are kExitUsage and kExitNoDisplay in pc/boot.cpp. The compiler does not tie
  // them to this text, so a change there needs one here. The terms are strings, which lets "N"
  // stand for a whole range of error numbers.
  page.exitStatus = {
      {"0", "the course ended, or the learner left, or the report was printed"},
      {"64",
       "a bad option, a learner's name or exercise number that is refused, or a front end asked for with "
       "--display that cannot open"},
      {"69",
       "no terminal and no display to run on (or a terminal that cannot move its cursor, "
       "such as TERM=dumb), and no --script"},
      {"73", "the per-user working directory could not be made"},
      {"250", "a headless run whose key script ran out while the tutor waited for a key"},
      {"N",
       "\"Runtime error N\": a file or memory failure, with the error number as status "
       "(2 file not found, 5 access denied, 100 read past the end, 101 disk write error)"},
  };
  // Name and section are written together, as RenderManPage splits them at the parenthesis. The
  // section must match the one NavhintPage sets.
  page.seeAlso = {"navhint(1)"};
  return page;
}

// Options, keys and files stay empty, so RenderManPage leaves out those sections and the [OPTION]
// part of the synopsis. That is why --help and --version are described in the running text.
packaging::ManPage NavhintPage() {
  packaging::ManPage page;
  page.program = "navhint";
  page.section = 1;
  page.version = "Grafolin " GRAFOLIN_VERSION;
  page.summary = "Grafolin's navigation banner over your shell";
  page.description = {
      "navhint starts your shell in a pseudo-terminal and returns its prompt at once. Over "
      "whatever the shell and its programs draw, it keeps a navigation hint (\"Use \", the four "
      "arrows, then \" para navegar y <Esc> para empezar\") on columns 1 to 47 of the two top rows, "
      "in white on black, written again within a tick of the PC timer (18.2 a second) of any "
      "program writing over it, until Esc is pressed. Every key typed goes on to the programs "
      "first. After Esc the banner stays until the programs write over it.",
      "navhint takes no options but --help and --version, which print and exit. Its standard "
      "input must be a terminal. It ends, handing the terminal back, when the shell ends; "
      "stopped (SIGTSTP), it hands the terminal back until it goes on.",
  };
  page.environment = {
      {"SHELL", "the shell to start (/bin/sh when unset)"},
      {"COLORTERM", "truecolor or 24bit: exact colours in the terminal"},
      {"NAVHINT_LEVEL", "set for the shell: how many navhint banners it runs under"},
  };
  // The statuses are strings typed by hand, so a new way for navhint to end needs its own entry
  // here.
  page.exitStatus = {{"0", "the shell ended"},
                     {"1",
                      "the standard input is not a terminal, no pseudo-terminal could be opened, "
                      "or the screen model stopped answering"},
                     {"64", "an argument other than --help or --version"}};
  page.seeAlso = {"tutor(6)"};
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[1] is read only when argc shows that it is there.
  std::string which = argc > 1 ? argv[1] : "";
  packaging::ManPage page;
  std::string outPath;
  // argc counts the program's own name, so "tutor DATADIR OUT" makes 4 and "navhint OUT" makes 3.
  // The match is exact: an argument too many ends in the usage message, just as one too few does.
  if (which == "tutor" && argc == 4) {
    page = TutorPage(argv[2]);
    outPath = argv[3];
  } else if (which == "navhint" && argc == 3) {
    page = NavhintPage();
    outPath = argv[2];
  } else {
    std::cerr << "usage: mkman tutor DATADIR OUT | mkman navhint OUT\n";
    // Status 2 marks a wrong call and 1 a failed write, so a build step can tell them apart.
    return 2;
  }
  // Binary mode keeps each "\n" a single byte on platforms that would otherwise translate line
  // ends. An existing file is replaced. A failed open is not tested here, because it leaves the
  // stream in a failed state that the check below sees.
  std::ofstream out(outPath, std::ios::binary);
  out << packaging::RenderManPage(page);
  // Closing writes out what is still buffered, so an error such as a full disk may show only now.
  // Testing the stream before this call could report success for a page cut short.
  out.close();
  // Covers opening, writing and closing together, as a stream's failure state lasts until it is
  // cleared.
  if (!out) {
    std::cerr << "mkman: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}
