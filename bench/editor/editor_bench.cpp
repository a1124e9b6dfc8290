// Costs of the entry editor on the user-interface thread, through the real editing control offscreen:
//   MouseMoveNothingChanged   a mouse move over the editor holding a 1 MB document that has not changed
//                             (the event as the view's inner widget gets it, the mirror check included)
//   ChangeToMirrorAndDraft    a key typed into a 1 MB document, then the mirror and the draft file brought
//                             up to date (the change read from the page, the mirror written, the draft
//                             handed to its writer); the cpu column is the user-interface thread's time
//   TypingToDraftOnDisk       a key typed into a 1 MB document until the draft file on disk holds it,
//                             through the editor's own feed (its settling delay included): wall time
//   LoadEntry/<kind>          a 5 MB entry written into the editor: until its first screen is painted
//                             (first_screen_ms), until it reads back whole (whole_read_ms), and until it
//                             is all laid out (the time); ui_thread_cpu_ms up to the first screen;
//                             short_text is a 20 KB entry, the floor of the first screen
//   Paste/<kind>/<KB>         Ctrl+V of a text or HTML clipboard of that size into a short entry, until
//                             the mirror holds the pasted document (the draft handed to its writer)
// Run: build with -DDIARY_BUILD_BENCH=ON, then bench/editor/bench_editor (offscreen by itself).
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "editor/entry_editor.h"
#include "platform/observable.h"
#include "platform/window.h"
#include "workspace/draft_file.h"

namespace {

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
  return QTest::qWaitFor(condition, timeoutMs);
}

// A temporary folder for the run, removed with its files at exit.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "diary-editor-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// An entry of about `bytes` bytes: paragraphs of Chinese and Latin text with some formatting.
std::string TextEntry(size_t bytes) {
  std::string html = "<p>今天的日记</p>";
  for (int i = 0; html.size() < bytes; ++i) {
    html += "<p>第" + std::to_string(i) + "段：今天天气很好，我们去公园散步，看到了很多花。<b>Some words</b> in English, "
            "<font color=\"#ff0000\">红色的字</font>，还有一些别的内容。</p>";
  }
  return html;
}

// A short entry whatever the size asked for: the first screen's floor, for comparison.
std::string ShortTextEntry(size_t) { return TextEntry(20 * 1024); }

// An entry of about `bytes` bytes that is mostly a picture kept in the document (a data address).
std::string PictureEntry(size_t bytes) {
  std::string html = "<p>一张照片：</p><p><img src=\"data:image/png;base64,";
  const std::string pixel = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg";
  while (html.size() < bytes) html += pixel;
  html += "\"></p><p>照片下面的几句话。</p>";
  return html;
}

// The main window's editor, the mirror and the draft file, on a window of the main window's size.
struct Editor {
  BenchFolder folder;
  platform::Window window{{.title = "岚笺日记本", .width = 1001, .height = 688}};
  platform::Observable<std::string> mirror;
  editor::EntryEditor entryEditor{mirror};
  workspace::DraftFile draft{folder.path, mirror};

  Editor() {
    window.Build = [this] { entryEditor.Build(window); };
    platform::LoadWindow(window, false);
    if (!WaitFor([this] { return entryEditor.editorControl.IsReady(); })) std::abort();
  }
  ~Editor() { platform::DestroyWindow(window); }

  platform::HtmlEditorControl& control() { return entryEditor.editorControl; }
  QWidget* inner() { return control().inputWidget(); }

  QVariant Evaluate(const std::string& script) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    control().view()->page()->runJavaScript(QString::fromStdString(script), QWebEngineScript::ApplicationWorld,
                                            [answer](const QVariant& v) { *answer = v; });
    WaitFor([&] { return answer->has_value(); });
    return answer->value_or(QVariant());
  }
  // Loads the document, puts the caret in its middle, gives the page the focus and lets the mirror and
  // the draft settle.
  void Load(const std::string& html) {
    control().SetDocumentHTML(html);
    Evaluate("var p = document.body.childNodes[Math.floor(document.body.childNodes.length / 2)];"
             "getSelection().collapse(p.firstChild || p, 1); true");
    window.widget()->activateWindow();
    control().view()->setFocus();
    WaitFor([this] { return Evaluate("document.hasFocus()").toBool(); });
    entryEditor.SyncHtmlMirror();
    draft.Flush();
  }
};

Editor& TheEditor() {
  static Editor* editor = new Editor;  // lives until the process ends
  return *editor;
}

void MouseMoveNothingChanged(benchmark::State& state) {
  Editor& e = TheEditor();
  e.Load(TextEntry(1024 * 1024));
  QWidget* inner = e.inner();
  int x = 100;
  std::size_t writes = 0;
  auto previous = e.mirror.Changed;
  e.mirror.Changed = [&](const std::string& text) {
    ++writes;
    previous(text);
  };
  for (auto _ : state) {
    x = x == 100 ? 101 : 100;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), inner->mapToGlobal(QPointF(x, 200)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(inner, &move);
  }
  e.mirror.Changed = previous;
  state.counters["mirror_writes"] = static_cast<double>(writes);
  state.counters["document_bytes"] = static_cast<double>(e.mirror.Get().size());
  QCoreApplication::processEvents();
}

void ChangeToMirrorAndDraft(benchmark::State& state) {
  Editor& e = TheEditor();
  e.Load(TextEntry(1024 * 1024));
  double wallMs = 0, diskMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTest::keyClick(e.inner(), Qt::Key_X);
    WaitFor([&] { return e.control().HasUnreadChanges(); });
    const std::size_t before = e.mirror.Get().size();
    state.ResumeTiming();
    QElapsedTimer wall;
    wall.start();
    e.entryEditor.SyncHtmlMirror();
    wallMs += wall.nsecsElapsed() / 1e6;
    state.PauseTiming();
    if (e.mirror.Get().size() != before + 1) state.SkipWithError("the mirror did not take the key");
    QElapsedTimer disk;
    disk.start();
    e.draft.Flush();
    diskMs += disk.nsecsElapsed() / 1e6;
    state.ResumeTiming();
  }
  state.counters["wall_ms"] = benchmark::Counter(wallMs, benchmark::Counter::kAvgIterations);
  state.counters["draft_write_ms"] = benchmark::Counter(diskMs, benchmark::Counter::kAvgIterations);
}

void TypingToDraftOnDisk(benchmark::State& state) {
  Editor& e = TheEditor();
  e.Load(TextEntry(1024 * 1024));
  double uiCpuMs = 0;
  for (auto _ : state) {
    const std::size_t before = e.mirror.Get().size();
    const double cpu0 = ThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTest::keyClick(e.inner(), Qt::Key_Y);
    if (!WaitFor([&] { return e.mirror.Get().size() == before + 1; })) state.SkipWithError("the mirror did not follow");
    e.draft.Flush();
    state.SetIterationTime(wall.nsecsElapsed() / 1e9);
    uiCpuMs += ThreadCpuMs() - cpu0;
  }
  state.counters["ui_thread_cpu_ms"] = benchmark::Counter(uiCpuMs, benchmark::Counter::kAvgIterations);
}

// Watches the page for the first blocks of a document to appear, and notes (in the page's wall clock)
// the start of the second frame after that: the frame that drew them has been painted by then.
const char kWatchFirstScreen[] = R"js(
  window.__firstScreenAt = 0;
  if (window.__firstScreenWatch) window.__firstScreenWatch.disconnect();
  window.__firstScreenWatch = new MutationObserver(function () {
    if (!document.body || document.body.childElementCount < 2) return;
    window.__firstScreenWatch.disconnect();
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { window.__firstScreenAt = Date.now(); });
    });
  });
  window.__firstScreenWatch.observe(document, {childList: true, subtree: true});
  true
)js";

void LoadEntry(benchmark::State& state, std::string (*make)(size_t)) {
  Editor& e = TheEditor();
  const std::string entry = make(5 * 1024 * 1024);
  double parsedMs = 0, uiCpuMs = 0, firstScreenMs = 0;
  for (auto _ : state) {
    e.control().SetDocumentHTML("");
    e.Evaluate("true");
    e.Evaluate(kWatchFirstScreen);
    const double cpu0 = ThreadCpuMs();
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer wall;
    wall.start();
    e.control().SetDocumentHTML(entry);
    WaitFor([&] { return e.Evaluate("window.__firstScreenAt").toLongLong() != 0; });
    firstScreenMs += static_cast<double>(e.Evaluate("window.__firstScreenAt").toLongLong() - startedAt);
    uiCpuMs += ThreadCpuMs() - cpu0;
    // Then the whole document: read back, and laid out.
    const std::optional<std::string> read = e.control().ReadDocument();
    parsedMs += wall.nsecsElapsed() / 1e6;
    if (!read || read->find(entry.substr(entry.size() - 100)) == std::string::npos) {
      state.SkipWithError("the document did not read back whole");
    }
    e.Evaluate("document.body.offsetHeight");
    state.SetIterationTime(wall.nsecsElapsed() / 1e9);
  }
  state.counters["first_screen_ms"] = benchmark::Counter(firstScreenMs, benchmark::Counter::kAvgIterations);
  state.counters["whole_read_ms"] = benchmark::Counter(parsedMs, benchmark::Counter::kAvgIterations);
  state.counters["ui_thread_cpu_ms"] = benchmark::Counter(uiCpuMs, benchmark::Counter::kAvgIterations);
  state.counters["entry_bytes"] = static_cast<double>(entry.size());
}

// A clipboard of about `bytes` UTF-8 bytes: lines of text, or the same as paragraphs of HTML.
void FillClipboard(bool html, size_t bytes) {
  QString text, markup;
  for (int i = 0; static_cast<size_t>(text.size()) * 2 < bytes; ++i) {
    const QString line = QStringLiteral("第%1行：今天天气很好，我们去公园散步。Some words in English.").arg(i);
    text += line + QLatin1Char('\n');
    markup += QStringLiteral("<p>") + line + QStringLiteral("</p>");
  }
  auto* data = new QMimeData;
  data->setText(text);
  if (html) data->setHtml(markup);
  QApplication::clipboard()->setMimeData(data);
}

void Paste(benchmark::State& state, bool html) {
  Editor& e = TheEditor();
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1024;
  double uiCpuMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.Load("<p>粘贴在这里：</p><p>后面的一段</p>");
    e.Evaluate("getSelection().collapse(document.body.firstChild.firstChild, 6); true");
    FillClipboard(html, bytes);
    const size_t before = e.mirror.Get().size();
    state.ResumeTiming();
    const double cpu0 = ThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTest::keyClick(e.inner(), Qt::Key_V, Qt::ControlModifier);
    e.entryEditor.SyncHtmlMirror();
    state.SetIterationTime(wall.nsecsElapsed() / 1e9);
    uiCpuMs += ThreadCpuMs() - cpu0;
    state.counters["mirror_bytes"] = static_cast<double>(e.mirror.Get().size());
    if (e.mirror.Get().size() < before + bytes / 2) state.SkipWithError("the paste did not reach the mirror");
  }
  state.counters["ui_thread_cpu_ms"] = benchmark::Counter(uiCpuMs, benchmark::Counter::kAvgIterations);
}

BENCHMARK(MouseMoveNothingChanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ChangeToMirrorAndDraft)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(TypingToDraftOnDisk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(LoadEntry, picture, &PictureEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(LoadEntry, short_text, &ShortTextEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(LoadEntry, text, &TextEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(Paste, text, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(256)->Arg(2048)->Arg(3000);
BENCHMARK_CAPTURE(Paste, html, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(256)->Arg(2048)->Arg(3000);


}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
