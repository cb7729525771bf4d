// Every text the server shows or prints, in one place so that they can be
// translated together. The command line speaks the language of the locale,
// as the tutor's does (the programs' catalogue, po/es.po, through pc::Tr);
// the line that says where it listens stays English, since scripts read its
// address; the pages speak Spanish to the school.
#pragma once

#include "pc/messages.h"

namespace server::text {

// Command line.
inline constexpr const char* kUsage = pc::TrMark(
    "Usage: grafolin-server --data=DIR [--database=postgresql://...] [--listen=ADDR:PORT]\n"
    "                       [--tls-cert=FILE --tls-key=FILE] [--web=DIR] [--courses=DIR]\n"
    "       grafolin-server --data=DIR teacher add NAME            (the password on stdin)\n"
    "       grafolin-server --data=DIR class add CLASS --teacher=NAME [--course=N]\n"
    "       grafolin-server --data=DIR learner add CLASS NAME\n"
    "       grafolin-server --data=DIR learner remove CLASS NAME\n"
    "       grafolin-server --data=DIR export CLASS [--format=csv|json]\n"
    "The database may also be given in GRAFOLIN_DATABASE (kept out of the process list).\n");
// TrMark only marks the text for the catalogue; main.cpp passes the constant to pc::Tr when it
// prints. The 8 is written out here and in kPasswordShort, while TeacherAdd checks
// kShortestPassword, so a change to one needs the others.
inline constexpr const char* kPasswordPrompt = pc::TrMark("Password (at least 8 characters): ");
inline constexpr const char* kPasswordShort = pc::TrMark("the password must have at least 8 characters");
// A name is appended directly, so this text and its translation must keep the final colon and
// space. The same holds for the others below that end this way.
inline constexpr const char* kTeacherAdded = pc::TrMark("teacher added: ");
inline constexpr const char* kTeacherExists = pc::TrMark("a teacher of that name exists already: ");
// Followed by the name as it was typed, not trimmed, so that the user sees what was looked for.
inline constexpr const char* kNoSuchTeacher = pc::TrMark("no teacher of that name: ");
inline constexpr const char* kClassExists = pc::TrMark("a class of that name exists already: ");
inline constexpr const char* kNoSuchClass = pc::TrMark("no class of that name: ");
// Followed by the NormalName form, the one that is stored, which may differ from what was typed.
inline constexpr const char* kLearnerAdded = pc::TrMark("learner added: ");
inline constexpr const char* kLearnerExists = pc::TrMark("the class has that learner already: ");
// Printed when the lookup finds nobody, and also when RemoveLearner reports that it removed
// nothing.
inline constexpr const char* kNoSuchLearner = pc::TrMark("the class has no learner of that name: ");
inline constexpr const char* kLearnerRemoved = pc::TrMark("learner and all their work removed: ");
// The parenthesis stays open on purpose: UsableName adds the fault, then "): " and the name. A
// translation has to leave it open too.
inline constexpr const char* kBadName = pc::TrMark("not a usable name (");
// Printed only when there is no database URL either; a URL from --database or GRAFOLIN_DATABASE is
// enough to go on.
inline constexpr const char* kNeedsData =
    pc::TrMark("--data=DIR is needed (the folder of the server's database)");
// Starts in mid-sentence, so the path has to come before it. SQLite in WAL mode creates the -wal
// and -shm files beside the database, so leave to write the database file alone is not enough.
inline constexpr const char* kDatabaseUnwritable = pc::TrMark(
    "cannot be written, nor its -wal and -shm files beside it: the server needs a folder it may write in");
// The two courses are written out here, in kCourseUnknown and in main's check; a third would need
// all of them changed.
inline constexpr const char* kBadCourse = pc::TrMark("--course must be 1 or 2");
// The format is checked on every run, before the database is opened, even for commands that export
// nothing.
inline constexpr const char* kBadFormat = pc::TrMark("--format must be csv or json");
inline constexpr const char* kNoCrypto = pc::TrMark("libsodium cannot start (no random source)");

// Serving.
inline constexpr const char* kListening = "listening on ";
inline constexpr const char* kTabletsType = pc::TrMark("tablets and computers of the school can open:");
inline constexpr const char* kStopped = pc::TrMark("stopped");
inline constexpr const char* kCannotListen = pc::TrMark("cannot listen on ");
inline constexpr const char* kBadTls = pc::TrMark("the certificate or key cannot be used: ");
// A certificate holds only the public key, and the TLS handshake needs the private one as well, so
// neither file is of use alone.
inline constexpr const char* kTlsPair = pc::TrMark("--tls-cert and --tls-key go together");
// Worded as a warning because the rest of the server can do without the web files; only /app/ has
// nothing to give.
inline constexpr const char* kNoWeb =
    pc::TrMark("warning: no web files found (give --web=DIR); /app/ answers 404");

// Pages.
inline constexpr const char* kSiteName = "Grafolin";
// The page texts have no TrMark, so the locale does not change them. They are plain UTF-8 without
// HTML entities: Page declares that charset, and Html would turn an entity such as &oacute; into
// visible text.
inline constexpr const char* kJoinTitle = "Entrar en la clase";
inline constexpr const char* kJoinCodeLabel = "Código de la clase";
inline constexpr const char* kJoinButton = "Entrar";
inline constexpr const char* kTeacherLink = "Entrada para docentes";
inline constexpr const char* kUnknownCode = "No hay ninguna clase con ese código. Compruébalo en la pizarra.";
// Speaks to the learner as tú, while texts for teachers such as kNoClasses and kForbidden use
// usted; new texts should keep to this.
inline constexpr const char* kPickName = "¿Quién eres? Pulsa tu nombre.";
inline constexpr const char* kEmptyRoster = "Esta clase aún no tiene alumnos.";
inline constexpr const char* kOtherCode = "Otra clase";
// Gives no exact time, so it stays true if the length of the wait changes.
inline constexpr const char* kTooMany = "Demasiados intentos. Espera unos minutos y vuelve a probar.";
inline constexpr const char* kFormExpired =
    "El formulario ha caducado. Vuelve a cargar la página y repítelo.";
inline constexpr const char* kLoginTitle = "Entrada para docentes";
inline constexpr const char* kNameLabel = "Nombre";
inline constexpr const char* kPasswordLabel = "Contraseña";
inline constexpr const char* kLoginButton = "Entrar";
// One text for a wrong name and a wrong password, so that the answer does not reveal which
// teachers have an account. Keep the two cases alike.
inline constexpr const char* kLoginFailed = "El nombre o la contraseña no son correctos.";
// Over plain HTTP the password crosses the network as readable text; only TLS encrypts it on the
// way.
inline constexpr const char* kPlainHttp =
    "Esta conexión no está cifrada. Con HTTPS (un certificado para el servidor) la contraseña viaja "
    "protegida.";
inline constexpr const char* kLogout = "Salir";
inline constexpr const char* kClasses = "Mis clases";
inline constexpr const char* kNoClasses = "Aún no tiene clases.";
inline constexpr const char* kNewClass = "Nueva clase";
inline constexpr const char* kClassName = "Nombre de la clase";
inline constexpr const char* kCourse = "Curso";
inline constexpr const char* kCreate = "Crear";
inline constexpr const char* kJoinCode = "Código para entrar";
inline constexpr const char* kLearnerCol = "Alumno";
inline constexpr const char* kExerciseNow = "Ejercicio actual";
inline constexpr const char* kAttempts = "Intentos";
inline constexpr const char* kTime = "Tiempo";
// In the figures, lastWork is set by grades alone: a learner with just a saved exercise has a
// current exercise but no date here.
inline constexpr const char* kLastWork = "Último trabajo";
// Fits an exerciseNow of 0: no grade that could be read and no usable saved exercise.
inline constexpr const char* kNotStarted = "sin empezar";
// Names two figures in one place, the last grade before the best, so the values must be written in
// that order: 6 / 9 for a last grade of 6 and a best of 9.
inline constexpr const char* kLastBest = "última / mejor";
inline constexpr const char* kAddLearner = "Añadir alumno";
inline constexpr const char* kLearnerName = "Nombre del alumno";
inline constexpr const char* kAdd = "Añadir";
inline constexpr const char* kExportCsv = "Descargar CSV";
inline constexpr const char* kExportJson = "Descargar JSON";
inline constexpr const char* kRulesLink = "Reglas que más falla la clase";
inline constexpr const char* kImportTitle = "Importar un registro (Grades.csv)";
inline constexpr const char* kImportFile = "Archivo Grades.csv";
inline constexpr const char* kImportLearner = "Alumno";
inline constexpr const char* kImportButton = "Importar";
// This and the next two are pieces of one sentence, each put after its count, which is why they
// start with a space: "3 calificaciones nuevas añadidas; 2 ya estaban; 1 líneas no eran
// calificaciones."
inline constexpr const char* kImported = " calificaciones nuevas añadidas; ";
inline constexpr const char* kImportedKnown = " ya estaban; ";
inline constexpr const char* kImportedBad = " líneas no eran calificaciones.";
inline constexpr const char* kAttemptsTitle = "Todos los intentos";
inline constexpr const char* kDate = "Fecha";
inline constexpr const char* kExercise = "Ejercicio";
inline constexpr const char* kGrade = "Nota";
inline constexpr const char* kErrors = "Errores";
// Missed rules are counted from the grade lines, forgotten ones (kMostForgotten) from the review
// lines, so the two lists can differ for the same learner.
inline constexpr const char* kRulesMissed = "Reglas más falladas";
inline constexpr const char* kRule = "Regla";
inline constexpr const char* kTimes = "Veces";
inline constexpr const char* kRuleStart = "La regla empieza";
inline constexpr const char* kWho = "Quién";
inline constexpr const char* kNoAttempts = "Aún no hay intentos.";
inline constexpr const char* kNoMisses = "Ninguna regla fallada.";
inline constexpr const char* kReviewTitle = "Repaso de reglas";
inline constexpr const char* kNoReviews = "Aún no ha repasado ninguna regla.";
inline constexpr const char* kRulesReviewed = "Reglas repasadas";
inline constexpr const char* kKnown = "sabidas";
inline constexpr const char* kDueToday = "para repasar hoy";
// The 90 % is written out here, while the known and due counts come from record::ReportRules; if
// the threshold there changes, this text has to change with it.
inline constexpr const char* kKnownNote =
    "Una regla es sabida cuando la probabilidad de recordarla hoy pasa del 90 %; se repasa el día en que "
    "baja de ahí.";
// Promises an order, so the list under it must be sorted by urgency.
inline constexpr const char* kDueFirst = "Para repasar hoy, la más urgente primero";
inline constexpr const char* kRulesKnownCol = "Reglas sabidas";
// Known first, then reviewed: 5 rules known out of 8 reviewed read as 5 / 8.
inline constexpr const char* kKnownOfReviewed = "sabidas / repasadas";
inline constexpr const char* kDueCol = "Para repasar";
inline constexpr const char* kMostForgotten = "Reglas más olvidadas";
// Counts lapses in review, the number that ClassJson exports as "lapses".
inline constexpr const char* kTimesForgotten = "Veces olvidada";
inline constexpr const char* kNoForgotten = "Ninguna regla olvidada.";
inline constexpr const char* kChartTitle = "Notas a lo largo del tiempo";
inline constexpr const char* kRemoveTitle = "Borrar al alumno";
// Names the work as well as the learner, as kLearnerRemoved does on the command line, since the
// removal takes both.
inline constexpr const char* kRemoveConfirm = "Sí, borrar al alumno y todo su trabajo";
inline constexpr const char* kRemoveButton = "Borrar";
inline constexpr const char* kBackToClass = "Volver a la clase";
inline constexpr const char* kBackToClasses = "Volver a mis clases";
inline constexpr const char* kNameInUse = "Ese nombre ya existe.";
// Does not give the fault, unlike kBadName on the command line, which prints it in parentheses.
inline constexpr const char* kNameUnusable = "Ese nombre no se puede usar.";
inline constexpr const char* kCourseUnknown = "Ese curso no existe: elija el 1 o el 2.";
inline constexpr const char* kNotFound = "No se encuentra esta página.";
inline constexpr const char* kForbidden = "No tiene permiso para ver esta página.";
inline constexpr const char* kUnavailable =
    "El servidor no puede guardar ahora. Vuelva a intentarlo en un momento.";
inline constexpr const char* kTooLarge = "El envío es demasiado grande.";
inline constexpr const char* kBadRequest = "La petición no es válida.";

}  // namespace server::text
