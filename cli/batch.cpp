/*
 * Runs one batch command line against a fixed table of commands. runBatch parses the arguments,
 * answers --help and --version, and finds the command by its exact name. It then rejects a command
 * that needs a statistics file when "-" was given, and opens the output, appending to --out when
 * given. Next it builds the BatchUi and the BatchContext, calls the command's run function, and
 * finally finishes the output. The same table gives both the lookup and the command list of the
 * help text, in table order, so an entry added to kCommands appears in both.
 */
#include "cli/batch.h"

#include <array>
#include <span>
#include <string_view>

#include "cli/batch_commands.h"
#include "core/base/win1252.h"

namespace veltrix::cli {
namespace {

// One command of the table: the word matched against the command line, whether it needs a real
// statistics file, its help text and the function that runs it.
struct BatchCommand {
  std::string_view name;
  // When true, runBatch refuses "-" in place of the statistics file with the usage status before
  // run is called; in the table only "direct" is false, so only it runs without a file.
  bool needsFile;
  // Printed as it stands after two leading blanks; the continuation lines of a multi-line synopsis
  // carry their own indentation, because batchHelpText indents only the first line.
  std::string_view synopsis;
  // Receives the shared context; its return value becomes the exit status of runBatch, unless
  // finishing the output fails afterwards.
  int (*run)(BatchContext& context);
};

// The commands; each feature adds its own line.
constexpr std::array kCommands{
    BatchCommand{
        "structure", true,
        "STATISTIKDATEI structure   Struktur Datensatz (Variablen mit FA.FL); ändern mit:\n"
        "                              append NAME:FL...      Variablen anhängen (AB*3:2: AB-0..AB-3)\n"
        "                              recompute [NAME:FL...] Struktur neu berechnen (nur ohne Daten,\n"
        "                                 Warnung mit --yes bestätigen): die Liste ersetzt die Variablen,\n"
        "                                 ohne Liste rücken die vorhandenen lückenlos ab Position 1\n"
        "                              define NAME:FA:FL...   Variable frei anlegen oder neu platzieren\n"
        "                              rename ALT NEU         Variable umbenennen\n"
        "                              delete NAME...         Variablen löschen (nur mit --yes)\n"
        "                              Jede Angabe wird wie im Dialog geprüft; eine abgelehnte Angabe\n"
        "                              speichert nichts",
        runStructure},
    BatchCommand{"create", true,
                 "STATISTIKDATEI create      neue, leere Statistikdatei mit Standard-Parameterdatei",
                 runCreate},
    BatchCommand{
        "settings", true,
        "STATISTIKDATEI settings    Irrtumswahrscheinlichkeiten, Faktoren, Quantile zeigen; ändern mit\n"
        "                              --alpha-a X --alpha-b Y --sides 1|2 --method 0|1 --factor-a F\n"
        "                              --factor-b F --quantile-a Q --quantile-b Q --whisker 0..4",
        runSettings},
    BatchCommand{
        "direct", false,
        "- direct CODE WERTE...     direkter Test auf eingegebenen Werten (mit STATISTIKDATEI statt -\n"
        "                              nach deren Irrtumswahrscheinlichkeiten):\n"
        "                              5010 MW1 SD1 N1 MW2 SD2 N2   t-Test, unabhängige Stichproben\n"
        "                              5050 a b c d                 McNemar-Test\n"
        "                              5070 a b c d                 Sensitivität, Spezifität, ...\n"
        "                              5610 N1 p1 N2 p2 ...         Chi-Quadrat Anpassungstest\n"
        "                              5020 MWDIFF SD N             t-Test, verbundene Stichproben\n"
        "                              5030 --rows R ZELLEN...      Kontingenztafel\n"
        "                              5060 a b c d                 Odds Ratio / Relatives Risiko\n"
        "                              5210-5270 PARAMETER --x X | --p P   Verteilungen (5210 [--mean M\n"
        "                                --sd S], 5220/5230 --df N, 5240 --df1 N --df2 M, 5250 --n N\n"
        "                                --prob P, 5260 --population N --successes K --draws D,\n"
        "                                5270 --lambda L)\n"
        "                              5410/5420 --diff D --sd S --power P, 5430 --p1 P --p2 Q --power P\n"
        "                                [--alpha A --sides 1|2]      Fallzahlen\n"
        "                              5620 --n N r12 r13 ...       partielle Korrelationen\n"
        "                              5630 --limits L1,.. --counts C1,..   klassierte Daten",
        runDirect},
    BatchCommand{
        "class", true,
        "STATISTIKDATEI class N show | delete | set [--text equal|contains|begins] WERTE...\n"
        "                              Klasseneinteilung N zeigen, löschen oder setzen (numerisch:\n"
        "                              aufsteigende obere Klassengrenzen; Texte: höchstens 6 Zeichen)",
        runClass},
    BatchCommand{"group", true,
                 "STATISTIKDATEI group N show | delete | set [--title T] [--short S] ZEILE...\n"
                 "                              Gruppe N zeigen, löschen oder definieren (jede Zeile der\n"
                 "                              Definition ein Argument; ohne Zeilen nur die Bezeichnungen)",
                 runGroup},
    BatchCommand{"combine", true,
                 "STATISTIKDATEI combine A B T --and|--or\n"
                 "                              Gruppen A und B als Durchschnitt (--and) oder Vereinigung\n"
                 "                              (--or) in Gruppe T",
                 runCombine},
    BatchCommand{"members", true, "STATISTIKDATEI members N   Datensatznummern der Gruppe N, eine je Zeile",
                 runMembers},
    BatchCommand{
        "analyse", true,
        "STATISTIKDATEI analyse CODE [AUSWAHL] [--progress]\n"
        "                              Auswertung CODE des Menüs Auswerten, die Felder der\n"
        "                              Variablenauswahl aus den Auswahlangaben (Variablennamen,\n"
        "                              Nummern der Klasseneinteilungen und Gruppen):\n"
        "                              11 Eine Variable, mehrere Gruppen   --vars1 V --groups1 G,G..\n"
        "                              12 Variable nach zweiter aufgegliedert\n"
        "                                 --vars1 V --vars2 W --class2 K --groups1 G\n"
        "                              13 Mehrere Variablen, eine Gruppe  --vars1 V,W.. --groups1 G\n"
        "                                 [--complete]\n"
        "                              19 Zwei Gruppen, mehrere Variablen --vars1 V,W.. --groups1 A,B\n"
        "                              21 Korrelationsmatrix  --vars1 V,W.. (2 bis 30) --groups1 G\n"
        "                              51 Beobachtete Werte, Normalverteilungstest  --vars1 V --groups1 G\n"
        "                              61 Datenanzeige        --vars1 V,W.. (bis 20) --groups1 G\n"
        "                              41 Kaplan-Meier     --vars1 ZEIT [--vars2 ZENSIERT] --groups1 G,G..\n"
        "                              42 Lifetable        --vars1 ZEIT --class1 K [--vars2 ZENSIERT]\n"
        "                                 --groups1 G,G..; bei beiden --test-at T (wiederholbar): Log-Rank-\n"
        "                                 Test bis T wie Ausgabe/Test, danach jeweils alle Tabellen erneut\n"
        "                              102 Mehrdimensionale Varianzanalyse --vars1 V,W.. (2 bis 30)\n"
        "                                 --groups1 G,G.. (2 bis 5) [--action 1021:VARIABLE]\n"
        "                                 [--action 1022]: Var.-Red. und Red. zurück\n"
        "                              104 Faktoranalyse   --vars1 V,W.. (2 bis 30) --groups1 G\n"
        "                                 [--action 1041:ANZAHL] [--action 1042:LV,LK]: Start FA mit\n"
        "                                 ANZAHL Faktoren, Grenzen für Varimax und Kommunalitäten;\n"
        "                                 Aktionen der Reihe nach, die Tabellen nach jeder erneut\n"
        "                              101 (--vars1 Y --vars2 X,.. --groups1 G) und 103 lesen die Datei\n"
        "                                 zweimal, liefern aber kein Ergebnis\n"
        "                              --progress zeigt den Fortschritt großer Dateien an",
        runAnalyse},
    BatchCommand{
        "graph", true,
        "STATISTIKDATEI graph CODE [AUSWAHL wie bei analyse] --save DATEI [--size BxH] [--factor 1|2|3]\n"
        "                              [--mono|--colour]   die Graphik des Ergebnisses speichern (.jpg,\n"
        "                              .bmp, .png, .svg, .pdf nach der letzten Endung; Vorgabe 800x600)\n"
        "                              11-19: [--type 1..4] (Punkt/Bereich, Säule/Bereich, Punkte-Diagramm,\n"
        "                                 Box-Plot) [--range CCCCCC] [--connect] [--values mean|median]\n"
        "                              31-34: [--tab N] [--by rows|columns] --series A,B.. (höchstens 6)",
        runGraph},
    BatchCommand{
        "manip", true,
        "STATISTIKDATEI manip BEFEHLSDATEI [--group N] [--check] [--show]\n"
        "                              Datenmanipulation: übersetzt die Befehlsdatei (Fehler mit\n"
        "                              Zeilennummer), --check nur übersetzen, --show die Befehle so\n"
        "                              zeigen, wie sie verstanden wurden; sonst für die Datensätze\n"
        "                              der Gruppe N (Vorgabe 0) ausführen, die vorige Datei bleibt\n"
        "                              als Sicherung (.db*)",
        runManip},
    BatchCommand{
        "sort", true,
        "STATISTIKDATEI sort NAME [--memory MIB] [--progress]\n"
        "                              Datensätze nach der Variablen NAME aufsteigend sortieren\n"
        "                              (gleiche Werte in ihrer Reihenfolge; leere Felder zuerst,\n"
        "                              Texte in numerischen Feldern zuletzt); --memory begrenzt den\n"
        "                              Arbeitsspeicher (Vorgabe 32 MiB, größere Dateien werden in\n"
        "                              Teilen sortiert und zusammengeführt), --progress zeigt den\n"
        "                              Fortschritt; die vorige Datei bleibt als Sicherung (.db*)",
        runSort},
    BatchCommand{
        "add", true,
        "STATISTIKDATEI add ZUSATZDATEI --key NAME --other-key NAME\n"
        "                              KVT-Datei synchron hinzufügen: Datensätze mit gleichem\n"
        "                              Ordnungsbegriff verbinden (beide Dateien aufsteigend danach\n"
        "                              sortiert), die Variablen der Zusatzdatei anhängen; zeigt die\n"
        "                              hinzugefügten und die nicht aufgenommenen Variablen; die\n"
        "                              vorige Datei bleibt als Sicherung (.db*)",
        runAdd},
    BatchCommand{"extract-group", true,
                 "STATISTIKDATEI extract-group N AUSGABEDATEI\n"
                 "                              Datensätze der Gruppe N unverändert in eine neue\n"
                 "                              Statistikdatei (ohne Parameterdatei); --yes überschreibt",
                 runExtractGroup},
    BatchCommand{
        "extract-vars", true,
        "STATISTIKDATEI extract-vars AUSGABEDATEI --vars A,B,... [--group N] [--comma]\n"
        "                              Variablenauswahl in eine neue Statistikdatei mit eigener\n"
        "                              Parameterdatei (Felder ab Position 1 in der Reihenfolge der\n"
        "                              Auswahl, Gruppen auf die neuen Positionen umgestellt);\n"
        "                              --group nur die Datensätze der Gruppe N, --comma Komma statt\n"
        "                              Dezimalpunkt; --yes überschreibt",
        runExtractVars},
    BatchCommand{
        "export", true,
        "STATISTIKDATEI export fixed|csv|dbase|dif AUSGABEDATEI --vars A,B,... [--group N]\n"
        "                              [--comma] [--delimiter C]   Variablenauswahl als Text mit\n"
        "                              festen Spalten, getrennte Werte (Vorgabe ;), dBase-III- oder\n"
        "                              DIF-Datei; --yes überschreibt",
        runExport},
    BatchCommand{
        "checks", true,
        "STATISTIKDATEI checks [set VARIABLE ART [GRENZEN|TEXTE] | delete VARIABLE]\n"
        "                              Eingabeprüfungen der Dateneingabe (Datei mit der Endung INC):\n"
        "                              ohne Angaben FA, Variable, Art und Grenzen oder zugelassene\n"
        "                              Texte; set setzt die Prüfung einer Variablen (ART N Zahl,\n"
        "                              G ganze Zahl, A Datum TT.MM.JJJJ, B Datum JJJJMMTT, Z Uhrzeit,\n"
        "                              T Text; GRENZEN \"UNTEN;OBEN\", TEXTE \"M;W\"), delete\n"
        "                              löscht sie",
        runChecks},
    BatchCommand{"record", true,
                 "STATISTIKDATEI record N|last [--columns 1|2|3]\n"
                 "                              Datensatz N (oder den letzten) wie die Protokoll-Ausgabe\n"
                 "                              der Dateneingabe zeigen (Vorgabe 3 Spalten)",
                 runRecord},
    BatchCommand{"enter", true,
                 "STATISTIKDATEI enter N|new NAME=WERT... [--accept]\n"
                 "                              Werte mit den Eingabeprüfungen in Datensatz N (new: neuer\n"
                 "                              Datensatz am Ende) eintragen; eine fehlgeschlagene Prüfung\n"
                 "                              speichert nichts, außer mit --accept; leere Werte löschen\n"
                 "                              ein Feld; die vorige Datei bleibt als Sicherung (.db*)",
                 runEnter},
    BatchCommand{"delete", true,
                 "STATISTIKDATEI delete N    Datensatz N löschen (nur mit --yes); Sicherung (.db*)",
                 runDelete},
};

// The single view of the table used by both findCommand and batchHelpText, so the two can never
// disagree about which commands exist.
std::span<const BatchCommand> commands() {
  return kCommands;
}

// Linear search with exact, case-sensitive comparison: "Sort" or "sor" finds nothing. The first
// matching entry wins, so a later entry with a duplicate name would never be reached.
const BatchCommand* findCommand(std::string_view name) {
  for (const BatchCommand& c : commands())
    if (c.name == name) return &c;
  // Unknown names, including an empty command word, yield nullptr; the returned pointers otherwise
  // point into the static table and stay valid for the whole run.
  return nullptr;
}

}  // namespace

// The fixed usage and option text, followed by one line per command with its synopsis.
std::string batchHelpText() {
  std::string text =
      "Aufruf:\n"
      "  veltrix-batch [--out DATEI] [--csv[=TZ]] [--yes] STATISTIKDATEI BEFEHL [ARGUMENTE]\n"
      "  veltrix-batch [--out DATEI] [--csv[=TZ]] - BEFEHL [ARGUMENTE]   (Befehle ohne Datei)\n"
      "  veltrix-batch --help | --version\n"
      "\n"
      "Führt Befehle von Veltrix ohne Fenster aus; die Antworten der Dialoge stehen auf der\n"
      "Befehlszeile.\n"
      "\n"
      "Optionen:\n"
      "  --out DATEI   Ergebnistabellen an DATEI anhängen (Windows-1252, wie eine Protokolldatei)\n"
      "                statt sie auf die Standardausgabe (UTF-8) zu schreiben\n"
      "  --csv[=TZ]    Tabellen als getrennte Werte schreiben (Trennzeichen TZ, Vorgabe ;)\n"
      "  --yes         Rückfragen mit Ja beantworten (sonst Nein)\n"
      "\n"
      "Auswahl einer Auswertung (nach dem Befehl), wie die acht Felder der Variablenauswahl:\n"
      "  --vars1 A,B --class1 N --vars2 .. --class2 N --vars3 .. --class3 N\n"
      "  --groups1 1,2 --groups2 3 --complete --transform K\n"
      "\n"
      "Meldungen erscheinen auf der Standardfehlerausgabe.\n"
      "Rückgabewert: 0 erledigt, 1 Aufruf fehlerhaft, 2 Befehl abgelehnt oder fehlgeschlagen.\n"
      "\n"
      "Befehle:\n";
  // The placeholder line appears only for an empty table; with entries, the loop below adds the
  // command list instead.
  if (commands().empty()) text += "  (noch keine)\n";
  for (const BatchCommand& c : commands()) {
    // Each entry adds two blanks, its synopsis and a newline; for "members" this gives the line "
    // STATISTIKDATEI members N   Datensatznummern der Gruppe N, eine je Zeile".
    text += "  ";
    text += c.synopsis;
    text += '\n';
  }
  return text;
}

// Arguments are parsed and checked in a fixed order before any command work starts: usage errors,
// then help, version, the command name and the file requirement, then the --out file. Any failure
// up to that point returns before the command runs, so the statistics file stays untouched.
int runBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // A parse error is reported before anything else, so a bad option is reported even when --help
  // comes later on the line.
  const ParsedOptions parsed = parseBatchOptions(args);
  if (!parsed.options) {
    // Usage errors go to err with a hint to the help text; out receives nothing.
    err << "veltrix-batch: " << parsed.error << "\n(veltrix-batch --help zeigt den Aufruf)\n";
    return kExitUsage;
  }
  const BatchOptions& options = *parsed.options;
  // parseBatchOptions returns as soon as it meets --help or --version, so at most one of the two
  // flags is set. Help goes to out, not err, so it can be redirected like any result.
  if (options.help) {
    out << batchHelpText();
    return kExitDone;
  }
  if (options.version) {
    // The program name and the build's version string, on one line.
    out << "veltrix-batch " << VELTRIX_VERSION << '\n';
    return kExitDone;
  }
  // Looked up only after help and version, so those two need neither a file nor a command.
  const BatchCommand* command = findCommand(options.command);
  if (!command) {
    err << "veltrix-batch: unbekannter Befehl " << options.command
        << "\n(veltrix-batch --help zeigt die Befehle)\n";
    return kExitUsage;
  }
  // "-" stands for "no statistics file". Only the opposite combination passes: "direct" also
  // accepts a real file, whose significance settings it then uses, as its synopsis states.
  if (command->needsFile && options.statFile == "-") {
    err << "veltrix-batch: " << options.command << " braucht eine Statistikdatei\n";
    return kExitUsage;
  }
  // Results go through BatchOutput, which writes to out unless appendTo redirects it to the --out
  // file below.
  BatchOutput output(out);
  // The name used in error messages about the output. The file name is shown through
  // fileNameForDisplay and converted from Windows-1252 to UTF-8, because err carries UTF-8 text.
  const std::string outName = options.outFile.empty() ? std::string("Standardausgabe")
                                                      : win1252ToUtf8(fileNameForDisplay(options.outFile));
  // The --out file is opened for appending before the command runs. If it cannot be written, the
  // command never runs and the status is "failed", not "usage", since the arguments themselves
  // were valid.
  if (!options.outFile.empty() && !output.appendTo(options.outFile)) {
    err << "veltrix-batch: " << outName << " kann nicht geschrieben werden\n";
    return kExitFailed;
  }
  // Questions the command asks are answered No, or Yes with --yes. Messages and refusals go to
  // err.
  BatchUi ui(err, options.yes);
  // Each command receives the parsed options, the Ui and the output together; the study lock
  // starts empty and is taken only by commands that change the study.
  BatchContext context{options, ui, output};
  // The command's own status is kept but may still be replaced below.
  int status = command->run(context);
  // finish is called whether the command succeeded or not, so tables written before a failure
  // still reach the output. A write error found here turns any status, success included, into
  // "failed", because the results are incomplete.
  if (!output.finish()) {
    err << "veltrix-batch: " << outName
        << ": Schreibfehler! Die Ergebnisse sind nicht vollständig geschrieben.\n";
    status = kExitFailed;
  }
  return status;
}

}  // namespace veltrix::cli
