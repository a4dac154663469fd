// dydaktor-samplegen: builds the sample installation from the readable sources in data/sample.
//
//   dydaktor-samplegen [--full [--units N] [--today YYYY-MM-DD]] SAMPLE_DIR INSTALL_DIR
//
// SAMPLE_DIR holds one folder per course (each with course.txt) and the help pages in help/.
// With --full the installation also gets the full course "pelny" (the English course filled to
// N units, 25000 by default) and its learner "Pełny" with his repetitions due around today.
// Exit status: 0 done, 1 the sources have problems (listed as file:line: message), 2 wrong
// arguments, a missing program or a file that cannot be written.

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <thread>

#include "core/clock.h"
#include "core/codepage.h"
#include "core/datetime.h"
#include "core/files.h"
#include "core/text.h"
#include "course_files.h"
#include "full_course.h"
#include "full_installation.h"
#include "output.h"
#include "pictures.h"
#include "recordings.h"
#include "sources.h"
#include "tones.h"

namespace fs = std::filesystem;
using namespace dyd;
using namespace dyd::samplegen;

namespace {

// Prefix inside the installation under which Installation writes the shared window pictures, hover
// pictures, strips and marks; every gfx file below is named relative to it.
constexpr std::string_view kGfx = "Lang_s/0/gfx_s/";

// Settings from the command line for --full. units stays at kMaxUnits unless --units gives a
// value, and today holds a date as the double that ParseDate and SystemClock().Today() produce.
struct FullOptions {
    bool enabled = false;
    int units = kMaxUnits;
    double today = 0;
};

// Drives one run: reads and checks the sources, then writes everything through output_. Write
// failures are collected in errors_ instead of stopping the run at the first one.
class Generator {
  public:
    Generator(std::string sampleDir, std::string installDir, FullOptions full = {})
        : sampleDir_(std::move(sampleDir)), output_(std::move(installDir)), full_(full) {}

    // Returns the exit status: 1 when the sources or the courses built from them report problems,
    // 2 when a needed program is missing or errors_ holds anything, else 0. Both problem checks
    // come before the first Write call, so faulty sources get no file written.
    int Run() {
        QElapsedTimer timer;
        timer.start();
        std::vector<SourceProblem> problems;
        // ReadCourses keeps going after a problem, so the faults of all courses are reported
        // together in one run.
        std::vector<SourceCourse> courses = ReadCourses(problems);
        if (!problems.empty()) {
            for (const SourceProblem& problem : problems) {
                std::cerr << FormatProblem(problem) << "\n";
            }
            std::cerr << "Źródła mają błędy: " << problems.size()
                      << "; instalacja nie została zmieniona.\n";
            return 1;
        }
        // outputs stays index-aligned with courses: Course below writes outputs[i] together with
        // courses[i].
        std::vector<CourseOutput> outputs;
        std::vector<RecordingJob> recordings;
        for (const SourceCourse& course : courses) {
            outputs.push_back(BuildCourse(course));
            problems.insert(problems.end(), outputs.back().problems.begin(),
                            outputs.back().problems.end());
            recordings.insert(recordings.end(), outputs.back().recordings.begin(),
                              outputs.back().recordings.end());
        }
        if (!problems.empty()) {
            for (const SourceProblem& problem : problems) {
                std::cerr << FormatProblem(problem) << "\n";
            }
            return 1;
        }
        // External programs are only needed to make recordings, so a run with nothing to record
        // does not look for them.
        if (!recordings.empty()) {
            if (const auto missing = MissingTools(); !missing.empty()) {
                for (const std::string& tool : missing) {
                    std::cerr << "Brak programu " << tool << "\n";
                }
                return 2;
            }
        }

        // Recordings take longest: they are made on worker threads while the pictures are drawn.
        RecordingReport recordingReport;
        // idealThreadCount can report less than 1, hence the floor of one worker.
        const int workers = std::max(1, QThread::idealThreadCount());
        // The recording thread fills recordingReport while this thread draws and writes the
        // pictures. The report is read only after join, so the two threads never use it at the
        // same time.
        std::thread speaker([&] {
            recordingReport =
                MakeRecordings(output_, recordings, workers,
                               [](const std::string& line) { std::cout << line << std::endl; });
        });
        // Shared files first, then each course's own files.
        Installation(courses);
        for (std::size_t i = 0; i < courses.size(); ++i) {
            Course(courses[i], outputs[i]);
        }
        // Must come before FullInstallation, which links the full course's recordings to the ones
        // made here.
        speaker.join();
        for (const std::string& error : recordingReport.errors) {
            errors_.push_back(error);
        }
        // The full course is built only after a run with no errors, so it never rests on a
        // half-written sample.
        if (full_.enabled && errors_.empty()) {
            FullInstallation(courses, recordings);
        }
        std::string error;
        // Finish runs even after errors, and its own failure joins the others.
        if (!output_.Finish(&error)) {
            errors_.push_back(error);
        }
        for (const std::string& e : errors_) {
            std::cerr << e << "\n";
        }
        std::cout << "Instalacja: " << output_.installDir() << "\n"
                  << "Bazy: " << courses.size() << ", nagrania: " << recordings.size() << " (nowe "
                  << recordingReport.made << ", bez zmian " << recordingReport.kept << ")\n"
                  << "Pliki zapisane: " << output_.written()
                  << ", bez zmian: " << output_.unchanged() << ", usunięte: " << output_.removed()
                  << "\n"
                  << "Czas: " << timer.elapsed() / 1000.0 << " s" << std::endl;
        // The sources passed their checks by this point, so any gathered error means a write, a
        // recording or the full course failed, which gives status 2.
        return errors_.empty() ? 0 : 2;
    }

  private:
    // Every subfolder that holds a course.txt counts as a course; other folders are ignored.
    std::vector<SourceCourse> ReadCourses(std::vector<SourceProblem>& problems) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(sampleDir_, ec)) {
            if (entry.is_directory() && fs::exists(entry.path() / "course.txt")) {
                names.push_back(entry.path().filename().string());
            }
        }
        if (ec) {
            problems.push_back({sampleDir_, 0, "nie mogę odczytać katalogu: " + ec.message()});
        }
        // directory_iterator has no fixed order, so sorting by folder name makes course order, and
        // with it output and problem order, the same on every run.
        std::sort(names.begin(), names.end());
        std::vector<SourceCourse> courses;
        std::set<std::string> codes;
        std::set<int> languages;
        for (const std::string& name : names) {
            SourceCourse course = ReadCourse(sampleDir_, name, problems);
            // Two folders with the same course code would write over each other's files: the later
            // folder gets the problem and the earlier one is kept.
            if (!codes.insert(course.info.code).second) {
                problems.push_back({name + "/course.txt", 0,
                                    "kod bazy \"" + course.info.code + "\" ma już inny kurs"});
            }
            // Only courses with substitutions claim their language's ss_<language> file. Two such
            // courses in one language clash, while courses without substitutions may share a
            // language.
            if (!course.substitutions.empty() && !languages.insert(course.info.language).second) {
                problems.push_back({name + "/substitutions.txt", 0,
                                    "plik ss_" + std::to_string(course.info.language) +
                                        " ma już inny kurs tego języka"});
            }
            courses.push_back(std::move(course));
        }
        return courses;
    }

    // A failure is recorded rather than returned, so one file that cannot be written does not stop
    // the rest of the installation.
    void Write(const std::string& path, std::string_view bytes) {
        std::string error;
        if (!output_.Write(path, bytes, &error)) {
            errors_.push_back(error);
        }
    }

    void Bmp(const std::string& path, const QImage& image) {
        Write(path, EncodeImage(image, "BMP"));
    }
    void Jpg(const std::string& path, const QImage& image) {
        Write(path, EncodeImage(image, "JPG"));
    }

    // Writes the files shared by all courses: the ini file, the button strips, the window,
    // exercise and mark pictures, the program sounds and the help pages.
    void Installation(const std::vector<SourceCourse>& courses) {
        // The ini text is written in code page 1250 with CRLF line ends.
        Write("ds50.ini",
              *FromUtf8("Dydaktor - instalacja przykładowa\r\ncd=\r\n0\r\n", CodePage::Cp1250));
        std::set<std::string> buttons;
        for (const ButtonSpec& spec : ButtonList()) {
            // ButtonList names ok2.bmp three times; the set lets only the first of those entries
            // write the file.
            if (buttons.insert(spec.file).second) {
                Bmp("but_s/" + spec.file, ButtonStrip(spec));
            }
        }
        const std::string gfx(kGfx);
        // Empty title, subtitle and author make MenuBackground draw the program's own heading for
        // the shared menu.
        Bmp(gfx + "menu_slow.bmp", MenuBackground({}, {}, {}));
        for (const WindowSpec& spec : WindowList()) {
            Bmp(gfx + spec.file, WindowBackground(spec));
        }
        for (const HoverSpec& spec : HoverList()) {
            Bmp(gfx + "m_" + std::to_string(spec.tag) + ".bmp", HoverPicture(spec));
        }
        Bmp(gfx + "cw_pasek.bmp", ExerciseStrip());
        Jpg(gfx + "kojarzenie1.jpg", MatchingBackground(1));
        Jpg(gfx + "kojarzenie2.jpg", MatchingBackground(2));
        Bmp(gfx + "prezentacja1.bmp", PresentationBackground(1));
        Bmp(gfx + "prezentacja2.bmp", PresentationBackground(2));
        for (int level = 1; level <= 4; ++level) {
            Bmp(gfx + "poziom" + std::to_string(level) + ".bmp", LevelMark(level));
        }
        Bmp(gfx + "cw_zrobione.bmp", DoneMark(true));
        Bmp(gfx + "cw_niezrobione.bmp", DoneMark(false));
        Bmp(gfx + "powtorka.bmp", RepetitionBanner());
        // The extension picks the encoder: in the current list only c0.bmp is written as BMP, the
        // rest as JPEG.
        for (const BackgroundSpec& spec : samplegen::BackgroundList()) {
            const QImage image = ExerciseBackground(spec);
            if (spec.file.ends_with(".bmp")) {
                Bmp("cw_tla_s/" + spec.file, image);
            } else {
                Jpg("cw_tla_s/" + spec.file, image);
            }
        }
        for (const SignalSound& sound : ProgramSounds()) {
            Write(sound.name, ToneWav(sound.tones));
        }
        Help();
        (void)courses;
    }

    // The help pages are copied as they are.
    void Help() {
        // A missing help folder is not an error; the installation then simply gets no htm_s pages.
        const fs::path help = fs::path(sampleDir_) / "help";
        std::error_code ec;
        if (!fs::is_directory(help, ec)) {
            return;
        }
        std::vector<fs::path> files;
        // Iteration order is unspecified, so the files are gathered and sorted first, making the
        // write order the same on every run.
        for (const auto& entry : fs::recursive_directory_iterator(help, ec)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const auto bytes = ReadFileBytes(file.string());
            if (!bytes) {
                errors_.push_back(file.string() + ": nie mogę odczytać");
                continue;
            }
            // The relative path, with forward slashes, keeps subfolders: help/a/b.htm becomes
            // htm_s/a/b.htm.
            Write("htm_s/" + fs::relative(file, help).generic_string(), *bytes);
        }
    }

    // Writes one course: the files BuildCourse produced, then its menu background with title,
    // subtitle and author, its interlude cue sound and one JPEG for each picture its interludes
    // ask for.
    void Course(const SourceCourse& course, const CourseOutput& out) {
        for (const auto& [path, bytes] : out.files) {
            Write(path, bytes);
        }
        const QString title = QString::fromStdString(course.info.title);
        Bmp(out.databaseDir + "menu_slow.bmp",
            MenuBackground(title, QString::fromStdString(course.info.subtitle),
                           QString::fromStdString(course.info.author)));
        Write(out.databaseDir + "b2.wav", ToneWav(InterludeCue()));
        for (const PictureJob& job : out.pictures) {
            Jpg(job.path, InterludePicture(job.picture));
        }
    }

    // The English sample filled to capacity, with the recordings the sample made for the same
    // texts, and its learner.
    void FullInstallation(const std::vector<SourceCourse>& courses,
                          const std::vector<RecordingJob>& made) {
        // The English course is the first course with language number 1; without one, the full
        // course cannot be made.
        const auto english =
            std::find_if(courses.begin(), courses.end(),
                         [](const SourceCourse& c) { return c.info.language == 1; });
        if (english == courses.end()) {
            errors_.push_back(sampleDir_ +
                              ": pełny kurs powstaje z kursu angielskiego, a go nie ma");
            return;
        }
        // A copy gets its own code, title and subtitle, so the sample's English course stays as it
        // was.
        SourceCourse full = *english;
        full.info.code = std::string(kFullCourseCode);
        full.info.title = std::string(kFullCourseTitle);
        full.info.subtitle =
            "Kurs o pełnej pojemności: " + std::to_string(full_.units) + " jednostek";
        FillCourse(full, FullCourseSizeOf(full_.units), true);
        // Problems of the filled course go into errors_, giving status 2 rather than 1, since the
        // sources themselves already passed.
        const CourseOutput out = BuildCourse(full);
        for (const SourceProblem& problem : out.problems) {
            errors_.push_back(FormatProblem(problem));
        }
        Course(full, out);
        // Returns the number of recordings linked; failures are added to errors_.
        const int linked = LinkRecordings(output_, out.recordings, made, errors_);
        // The learner is written only for a complete full course.
        if (!errors_.empty()) {
            return;
        }
        const FullLearnerReport learner = WriteFullLearner(
            output_.installDir(), kFullCourseCode, FullLearnerRecordsOf(full_.units),
            FullHistoryRecordsOf(full_.units), full_.today, errors_);
        std::cout << "Pełny kurs " << kFullCourseCode << ": jednostek " << full_.units
                  << ", nagrań dowiązanych " << linked << "; uczeń " << kFullLearnerName
                  << " (katalog " << learner.number << "): powtórek " << learner.records << " (na "
                  << FormatDate(full_.today) << " " << learner.due << "), historii "
                  << learner.history << "\n";
    }

    // Folder of readable sources; the course folders and help/ are found directly under it.
    std::string sampleDir_;
    // Destination of every file; it also supplies the written, unchanged and removed counts
    // printed in the summary.
    Output output_;
    FullOptions full_;
    // Messages from writes, recordings, help pages and the full course; any entry makes the exit
    // status 2.
    std::vector<std::string> errors_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    FullOptions full;
    // The clock's date is the default; --today replaces it.
    full.today = SystemClock().Today();
    std::vector<std::string> folders;
    bool wrong = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--full") {
            full.enabled = true;
        } else if (args[i] == "--units" && i + 1 < args.size()) {
            // An unparsable count, or one outside 1 to kMaxUnits, marks the call wrong: "--units
            // 0" ends in the usage text and status 2. --units and --today are accepted without
            // --full but then change nothing.
            const std::optional<std::int32_t> units = ParseInt(args[++i]);
            wrong = wrong || !units || *units < 1 || *units > kMaxUnits;
            full.units = units.value_or(kMaxUnits);
        } else if (args[i] == "--today" && i + 1 < args.size()) {
            const std::optional<double> today = ParseDate(args[++i]);
            wrong = wrong || !today;
            full.today = today.value_or(full.today);
        } else if (args[i].starts_with("--")) {
            // Unknown options land here, and so do "--units" and "--today" given as the last
            // argument, since both need a value after them.
            wrong = true;
        } else {
            folders.push_back(args[i]);
        }
    }
    // Exactly two folders are required: sources first, installation second.
    if (wrong || folders.size() != 2) {
        std::cerr << "Użycie: dydaktor-samplegen [--full [--units N] [--today RRRR-MM-DD]] "
                     "KATALOG_ŹRÓDEŁ KATALOG_INSTALACJI\n"
                     "  N od 1 do "
                  << kMaxUnits << " (bez --units " << kMaxUnits << ")\n";
        return 2;
    }
    // Without a display, Qt falls back to the offscreen platform; a value the user already set is
    // left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Only the program name is passed to Qt, so it never sees this tool's own options. qtArgc
    // lives until main returns, as long as the application that keeps a reference to it.
    int qtArgc = 1;
    // The application object must exist before Run draws any text with QFont and QPainter.
    QGuiApplication app(qtArgc, argv);
    return Generator(folders[0], folders[1], full).Run();
}
