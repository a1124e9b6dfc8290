#include "platform/html_editor_control.h"

#include <QDir>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QEventLoop>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dialogs.h"
#include "platform/html_editor_page_aids.h"
#include "platform/html_editor_script.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr auto kWorld = QWebEngineScript::ApplicationWorld;
// How long a read waits for keys on their way to the page, and how often it asks again meanwhile. A
// busy machine can hold a key in the renderer for over a second; a key lost from a saved entry costs
// more than a rare long wait.
constexpr qint64 kKeyWaitMs = 3000;
constexpr int kKeyRetryMs = 2;
// Documents larger than this many UTF-16 units reach the page in parts of this size.
constexpr qsizetype kDocumentPart = 256 * 1024;
// A document longer than this many UTF-16 units shows its first screen before the rest reaches the page:
// enough for a screenful of text.
constexpr qsizetype kFirstScreenPart = 32 * 1024;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A JavaScript string literal of the text.
QString JsString(QStringView text) {
  QString out;
  out.reserve(text.size() + text.size() / 16 + 2);
  out += QLatin1Char('"');
  const QChar* run = text.data();
  const QChar* const end = text.data() + text.size();
  auto flush = [&](const QChar* upTo) {
    if (upTo > run) out.append(run, upTo - run);
  };
  static const char kHex[] = "0123456789abcdef";
  for (const QChar* p = run; p < end; ++p) {
    const char16_t c = p->unicode();
    if (c >= 0x20 && c != u'"' && c != u'\\' && c != 0x2028 && c != 0x2029) continue;
    flush(p);
    run = p + 1;
    switch (c) {
      case u'"': out += QLatin1String("\\\""); break;
      case u'\\': out += QLatin1String("\\\\"); break;
      case u'\n': out += QLatin1String("\\n"); break;
      case u'\r': out += QLatin1String("\\r"); break;
      case u'\t': out += QLatin1String("\\t"); break;
      default: {
        const char escape[] = {'\\', 'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
        out += QLatin1String(escape, 6);
      }
    }
  }
  flush(end);
  out += QLatin1Char('"');
  return out;
}

QString JsString(std::string_view text) { return JsString(QStringView(Q(text))); }

// A COLORREF (0x00BBGGRR) as a CSS colour "#rrggbb".
QString CssColor(std::int32_t colorRef) {
  const auto v = static_cast<std::uint32_t>(colorRef);
  return QStringLiteral("#%1%2%3")
      .arg(v & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((v >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

std::optional<std::int32_t> NumberOf(const CommandValue& value) {
  if (const auto* n = std::get_if<std::int32_t>(&value)) return *n;
  if (const auto* s = std::get_if<std::string>(&value)) {
    const double d = ToNumber(*s);
    if (std::isnan(d)) return std::nullopt;
    return static_cast<std::int32_t>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
  }
  return std::nullopt;
}

std::string TextOf(const CommandValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* n = std::get_if<std::int32_t>(&value)) return std::to_string(*n);
  return {};
}

bool HasScheme(const QString& address) {
  const qsizetype colon = address.indexOf(QLatin1Char(':'));
  // "c:" would be a drive, not a scheme; a scheme has at least two letters.
  if (colon < 2) return false;
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = address[i];
    if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return true;
}

}  // namespace

// The page: refuses every navigation but the one the control starts, opens no window, asks nothing, and
// passes the control's change reports on.
class HtmlEditorControl::Page : public QWebEnginePage {
 public:
  explicit Page(QObject* parent) : QWebEnginePage(parent) {}
  std::function<void(std::int64_t)> ChangeReported;
  std::function<void()> PasteRefused;
  void AllowNextNavigation() { allowNavigation_ = true; }

 protected:
  bool acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame) override {
    if (allowNavigation_ && isMainFrame) {
      allowNavigation_ = false;
      return true;
    }
    return false;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override {
    static const QString kChanged = QString::fromLatin1(kHtmlEditorChangedMessage);
    if (message.startsWith(kChanged)) {
      if (ChangeReported) ChangeReported(message.mid(kChanged.size()).toLongLong());
      return;
    }
    if (HandleHtmlEditorPageAidsMessage(message)) return;
    static const QString kPasteRefused = QString::fromLatin1(kHtmlEditorPasteRefusedMessage);
    if (message.startsWith(kPasteRefused)) {
      if (PasteRefused) PasteRefused();
      return;
    }
    // Only the control's own script runs here; an error in it is a fault of the program.
    if (level == ErrorMessageLevel) qWarning("editing control script: %s (%s:%d)", qPrintable(message), qPrintable(source), line);
  }

 private:
  bool allowNavigation_ = false;
};

// Raises the control's mouse events from the view's inner widget, and keeps the browser's own context
// menu away.
class HtmlEditorControl::InputFilter : public QObject {
 public:
  explicit InputFilter(HtmlEditorControl& control) : control_(control) {}
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (control_.MouseMoved) control_.MouseMoved(at.x(), at.y(), static_cast<int>(mouse->modifiers()));
        return false;
      }
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return false;
        // The press reaches the page first (it places the caret), then the event is raised.
        const QPoint at = mouse->position().toPoint();
        const int keys = static_cast<int>(mouse->modifiers());
        QTimer::singleShot(0, this, [this, at, keys] {
          if (control_.RightButtonDown) control_.RightButtonDown(at.x(), at.y(), keys);
        });
        return false;
      }
      case QEvent::KeyPress:
        // A paste too large for the page is refused before it gets there.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && control_.mode_ != EditorMode::Browse &&
            !control_.ClipboardFits()) {
          control_.RefusePaste();
          return true;
        }
        ++control_.keysSent_;  // each becomes a keydown in the page
        return false;
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }

 private:
  HtmlEditorControl& control_;
};

HtmlEditorControl::HtmlEditorControl()
    : inputFilter_(std::make_unique<InputFilter>(*this)), alive_(std::make_unique<QObject>()) {}

HtmlEditorControl::~HtmlEditorControl() {
  if (inputWidget_) inputWidget_->removeEventFilter(inputFilter_.get());
  // The view belongs to the window; its page must not call back into a control that is gone.
  if (page_) QObject::disconnect(page_, nullptr, alive_.get(), nullptr);
  if (page_) page_->ChangeReported = nullptr;
  if (page_) page_->PasteRefused = nullptr;
}

QWebEngineView* HtmlEditorControl::view() const { return view_; }
QWidget* HtmlEditorControl::inputWidget() const { return inputWidget_; }

void HtmlEditorControl::Create(Window& window, const HtmlEditorDesign& design) {
  auto* view = new QWebEngineView;
  // A page made now is the view's before the view is placed on the window.
  Page* page = design.startLater ? nullptr : MakePage(view);
  view->setContextMenuPolicy(Qt::PreventContextMenu);
  if (!Attach(window, view, design.place, design.visible, FontDesign{})) return;

  view_ = view;
  topInset_ = std::max(0, design.topInset);
  page_ = nullptr;
  ++pageSerial_;
  ready_ = false;
  readInFlight_ = false;
  outgoing_.clear();
  loadAttempts_ = 0;
  textId_ = 0;
  // A document kept from an earlier load (or written before this one) goes into the new page.
  pendingDocument_ = pendingDocument_ || !text_.empty();
  if (page) UsePage(page);
}

void HtmlEditorControl::StartPage() {
  if (view_ && !page_) UsePage(MakePage(view_));
}

HtmlEditorControl::Page* HtmlEditorControl::MakePage(QWebEngineView* view) {
  auto* page = new Page(view);
  QWebEngineSettings* settings = page->settings();
  // No script of a document runs; the control's own script runs in its isolated world regardless.
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  // Cut, copy and paste are run by the control's script.
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
  settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
  settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
  settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  // Pictures of a document may be files of this computer (the page counts as a local file).
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);

  QWebEngineScript script;
  script.setName(QStringLiteral("diary-editor"));
  script.setWorldId(kWorld);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(QString::fromUtf8(HtmlEditorScript()));
  page->scripts().insert(script);
  AddHtmlEditorPageAids(*page);

  view->setPage(page);
  return page;
}

void HtmlEditorControl::UsePage(Page* page) {
  page_ = page;
  page->ChangeReported = [this](std::int64_t generation) { OnChangeReported(generation); };
  page->PasteRefused = [this] { QTimer::singleShot(0, alive_.get(), [this] { RefusePaste(); }); };
  QObject::connect(page, &QWebEnginePage::loadFinished, alive_.get(), [this, page](bool ok) {
    if (page == page_) OnLoaded(ok);
  });
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, alive_.get(), [this, page] {
    if (page != page_) return;
    // The page's process ended (it crashed or was killed): a new one starts with the document as last
    // read.
    OnPageGone();
    pendingDocument_ = true;
    ++pageSerial_;
    LoadEmptyPage();
  });
  QObject::connect(page, &QObject::destroyed, alive_.get(), [this, page] {
    if (page == page_.data() || !page_) OnPageGone();
  });
  LoadEmptyPage();
}

void HtmlEditorControl::LoadEmptyPage() {
  if (!page_) return;
  ready_ = false;
  outgoing_.clear();  // for the page that goes
  page_->AllowNextNavigation();
  page_->setHtml(QString(), QUrl(QStringLiteral("file:///")));
}

void HtmlEditorControl::OnLoaded(bool ok) {
  if (ready_) return;  // a refused navigation may end with a failed load; the document stays
  if (!ok) {
    if (++loadAttempts_ < 3) LoadEmptyPage();
    return;
  }
  ready_ = true;
  keysSent_ = 0;
  keyWait_.invalidate();
  const std::int64_t first = std::max(heardGeneration_, readGeneration_) + 1;
  readGeneration_ = heardGeneration_ = first;
  textId_ = 0;
  writtenSinceRead_ = false;
  // The page's scripts are put into each new document by the web engine, but a load can finish with
  // a document in which neither ran (seen with many pages loading at once): every later call would
  // then fail with __diaryEditor undefined. Both are sent again before anything else; each returns
  // at once when it already runs in this document, and the page runs scripts in the order sent.
  RunScript(QString::fromUtf8(HtmlEditorScript()));
  RunScript(QString::fromUtf8(HtmlEditorPageAidsScript()));
  RunScript(QStringLiteral("__diaryEditor.start(%1, %2, %3, %4)")
                .arg(first)
                .arg(mode_ == EditorMode::Browse ? "true" : "false")
                .arg(topInset_)
                .arg(kLargestPaste));
  if (pendingDocument_) {
    pendingDocument_ = false;
    PutDocument(text_);
  }
  WatchInputWidget();
}

void HtmlEditorControl::OnPageGone() {
  ready_ = false;
  readInFlight_ = false;
  outgoing_.clear();
  // Those who wait for a read learn that it will not come.
  std::vector<std::function<void(bool)>> waiting = std::move(waitingReads_);
  waitingReads_.clear();
  for (auto& done : inFlightReads_) waiting.push_back(std::move(done));
  inFlightReads_.clear();
  for (auto& done : waiting) {
    if (done) done(false);
  }
  // And so do those who wait for any other answer: it will not come.
  for (const std::weak_ptr<Waiter>& w : std::vector<std::weak_ptr<Waiter>>(waiters_)) {
    if (auto waiter = w.lock()) waiter->Finish();
  }
}

void HtmlEditorControl::WatchInputWidget() {
  if (!view_) return;
  QWidget* inner = view_->focusProxy();
  if (!inner || inner == inputWidget_) return;
  if (inputWidget_) inputWidget_->removeEventFilter(inputFilter_.get());
  inner->setMouseTracking(true);
  inner->installEventFilter(inputFilter_.get());
  inner->setContextMenuPolicy(Qt::PreventContextMenu);
  inputWidget_ = inner;
}

void HtmlEditorControl::OnChangeReported(std::int64_t generation) {
  heardGeneration_ = std::max(heardGeneration_, generation);
  if (HasUnreadChanges() && DocumentChanged) DocumentChanged();
}

bool HtmlEditorControl::HasUnreadChanges() const {
  return ready_ && (heardGeneration_ > readGeneration_ || writtenSinceRead_);
}

void HtmlEditorControl::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
  if (!page_ || !ready_) return;
  if (!outgoing_.empty()) {
    // After the rest of a long document.
    outgoing_.push_back(Outgoing{.script = script, .done = std::move(done)});
    return;
  }
  Send(script, std::move(done));
}

void HtmlEditorControl::Send(const QString& script, std::function<void(const QVariant&)> done) {
  if (!done) {
    page_->runJavaScript(script, kWorld);
    return;
  }
  QPointer<QObject> alive = alive_.get();
  const std::uint64_t serial = pageSerial_;
  page_->runJavaScript(script, kWorld, [this, alive, serial, done = std::move(done)](const QVariant& answer) {
    if (!alive || serial != pageSerial_) return;
    done(answer);
  });
}

void HtmlEditorControl::Wait(const std::shared_ptr<Waiter>& waiter) {
  if (waiter->done) return;
  QEventLoop loop;
  waiter->loop = &loop;
  waiters_.push_back(waiter);
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
  giveUp.start(answerTimeoutMs_);  // the page may still answer later
  // User input stays queued until the answer is there: no handler runs in the middle of another.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  waiter->loop = nullptr;
  std::erase_if(waiters_, [&](const std::weak_ptr<Waiter>& w) { return w.expired() || w.lock() == waiter; });
}

QVariant HtmlEditorControl::Evaluate(const QString& script) {
  if (!page_ || !ready_) return {};
  auto waiter = std::make_shared<Waiter>();
  RunScript(script, [waiter](const QVariant& value) {
    waiter->answer = value;
    waiter->Finish();
  });
  Wait(waiter);
  return waiter->answer;
}

// --- The document

void HtmlEditorControl::ReadSoon(std::function<void(bool read)> done) {
  if (!ready_) {
    if (done) done(true);
    return;
  }
  waitingReads_.push_back(std::move(done));
  if (!readInFlight_) IssueRead();
}

void HtmlEditorControl::IssueRead() {
  readInFlight_ = true;
  for (auto& done : waitingReads_) inFlightReads_.push_back(std::move(done));
  waitingReads_.clear();
  const qint64 since = writtenSinceRead_ ? -1 : readGeneration_;
  const QString script = QStringLiteral("__diaryEditor.read(%1, %2, %3, %4)")
                             .arg(since)
                             .arg(static_cast<qulonglong>(textId_))
                             .arg(static_cast<qulonglong>(text_.size()))
                             .arg(keysSent_);
  RunScript(script, [this](const QVariant& answer) {
    const ReadOutcome outcome = ApplyRead(answer);
    if (outcome == ReadOutcome::kKeysOnTheirWay) {
      // Keys typed just before are still on their way to the page: ask again in a moment. Keys that
      // never arrive (the page had no focus) are given up on after a while.
      if (!keyWait_.isValid()) keyWait_.start();
      if (keyWait_.elapsed() > kKeyWaitMs) keysSent_ = answer.toLongLong();
      const std::uint64_t serial = pageSerial_;
      QTimer::singleShot(kKeyRetryMs, alive_.get(), [this, serial] {
        if (serial == pageSerial_ && ready_) IssueRead();
      });
      return;
    }
    keyWait_.invalidate();
    if (outcome == ReadOutcome::kMismatch) {
      // The splice did not fit the text held: read the whole document again.
      textId_ = 0;
      writtenSinceRead_ = true;
      IssueRead();
      return;
    }
    readInFlight_ = false;
    std::vector<std::function<void(bool)>> done = std::move(inFlightReads_);
    inFlightReads_.clear();
    if (!waitingReads_.empty()) IssueRead();
    for (auto& d : done) {
      if (d) d(true);
    }
  });
}

HtmlEditorControl::ReadOutcome HtmlEditorControl::ApplyRead(const QVariant& answer) {
  if (!answer.isValid() || answer.isNull()) {  // unchanged since the last read
    writtenSinceRead_ = false;
    return ReadOutcome::kApplied;
  }
  if (answer.typeId() != QMetaType::QVariantList) return ReadOutcome::kKeysOnTheirWay;
  const QVariantList parts = answer.toList();
  if (parts.size() != 7) return ReadOutcome::kMismatch;
  const std::int64_t generation = parts[0].toLongLong();
  const std::uint64_t id = parts[1].toULongLong();
  const std::uint64_t baseId = parts[2].toULongLong();
  const std::uint64_t prefix = parts[3].toULongLong();
  const std::uint64_t removed = parts[4].toULongLong();
  const std::string middle = parts[5].toString().toStdString();
  const std::uint64_t total = parts[6].toULongLong();
  if (baseId == 0) {
    // The whole text: the page's length is only a check of the splices that follow.
    text_ = middle;
  } else {
    if (baseId != textId_ || prefix + removed > text_.size()) return ReadOutcome::kMismatch;
    text_.replace(prefix, removed, middle);
    if (text_.size() != total) return ReadOutcome::kMismatch;
  }
  textId_ = text_.size() == total ? id : 0;
  readGeneration_ = generation;
  heardGeneration_ = std::max(heardGeneration_, generation);
  writtenSinceRead_ = false;
  return ReadOutcome::kApplied;
}

std::optional<std::string> HtmlEditorControl::ReadDocument() {
  if (!ready_) return text_;
  auto waiter = std::make_shared<Waiter>();
  ReadSoon([waiter](bool read) {
    waiter->answer = read;
    waiter->Finish();
  });
  Wait(waiter);
  // Not answered in time (the page is busy, or stuck) or the page went away: the text held is not the
  // document, and must not be taken for it.
  if (!waiter->done || !waiter->answer.toBool()) return std::nullopt;
  return text_;
}

std::string HtmlEditorControl::DocumentHTML() {
  ReadDocument();
  return text_;
}

void HtmlEditorControl::SetDocumentHTML(std::string_view html) {
  if (!ready_) {
    text_ = std::string(html);
    textId_ = 0;
    pendingDocument_ = true;
    return;
  }
  PutDocument(html);
}

void HtmlEditorControl::PutDocument(std::string_view html) {
  QString text = Q(html);
  writtenSinceRead_ = true;
  if (text.size() <= kFirstScreenPart) {
    RunScript(QStringLiteral("__diaryEditor.setDocument(%1)").arg(JsString(QStringView(text))));
    return;
  }
  // A long document: its start goes first, so that the page shows its first screen while the rest is on
  // its way (the page lets nothing read or change the document before it has all of it). The rest goes
  // a part each turn of the event loop, so that this thread, which passes the page's frames to the
  // screen, is free in between; scripts run meanwhile reach the page after it.
  qsizetype at = kFirstScreenPart;
  if (text[at - 1].isHighSurrogate()) --at;
  RunScript(QStringLiteral("__diaryEditor.showFirst(%1)").arg(JsString(QStringView(text).left(at))));
  const bool pumping = !outgoing_.empty();
  outgoing_.push_back(Outgoing{.rest = std::move(text), .at = at});
  if (!pumping) SendOutgoingSoon();
}

void HtmlEditorControl::SendOutgoingSoon() {
  const std::uint64_t serial = pageSerial_;
  QTimer::singleShot(0, alive_.get(), [this, serial] {
    if (serial != pageSerial_ || !ready_ || !page_) return;
    // The scripts held back go at once, up to the next long document; of that, one part.
    while (!outgoing_.empty() && outgoing_.front().rest.isEmpty()) {
      Outgoing script = std::move(outgoing_.front());
      outgoing_.pop_front();
      Send(script.script, std::move(script.done));
    }
    if (outgoing_.empty()) return;
    Outgoing& rest = outgoing_.front();
    qsizetype size = std::min(kDocumentPart, rest.rest.size() - rest.at);
    const bool last = rest.at + size == rest.rest.size();
    if (!last && rest.rest[rest.at + size - 1].isHighSurrogate()) --size;
    const QString part = JsString(QStringView(rest.rest).mid(rest.at, size));
    rest.at += size;
    if (last) outgoing_.pop_front();
    Send(QStringLiteral("__diaryEditor.%1(%2)").arg(last ? "setDocument" : "stage", part), {});
    if (!outgoing_.empty()) SendOutgoingSoon();
  });
}

bool HtmlEditorControl::ClipboardFits() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return true;
  const qsizetype size = data->hasHtml() ? data->html().size() : data->text().size();
  return size <= kLargestPaste;
}

void HtmlEditorControl::RefusePaste() {
  Tell("要粘贴的内容太多了，一次最多能粘贴 " + std::to_string(kLargestPaste / 10000) + " 万字，请分几次粘贴。",
       Icon::Warning, "粘贴");
}

void HtmlEditorControl::SetMode(EditorMode mode) {
  mode_ = mode;
  RunScript(QStringLiteral("__diaryEditor.setBrowse(%1)").arg(mode_ == EditorMode::Browse ? "true" : "false"));
}

void HtmlEditorControl::InsertHTML(std::string_view html) {
  RunScript(QStringLiteral("__diaryEditor.insertHtml(%1)").arg(JsString(html)));
}

// --- Commands

void HtmlEditorControl::ExecCommand(int command, int option, const CommandValue& value) {
  if (CommandSent) CommandSent(command, option, value);
  if (!ready_) return;
  auto run = [this](const char* name, const QString& argument = QStringLiteral("null")) {
    RunScript(QStringLiteral("__diaryEditor.command('%1', %2)").arg(QLatin1String(name), argument));
  };
  auto table = [this](const char* operation) {
    RunScript(QStringLiteral("__diaryEditor.table('%1')").arg(QLatin1String(operation)));
  };
  switch (command) {
    case editcmd::kBold: run("bold"); break;
    case editcmd::kItalic: run("italic"); break;
    case editcmd::kUnderline: run("underline"); break;
    case editcmd::kCut: run("cut"); break;
    case editcmd::kCopy: run("copy"); break;
    case editcmd::kPaste:
      if (mode_ == EditorMode::Browse) break;
      if (!ClipboardFits()) {
        RefusePaste();
        break;
      }
      run("paste");
      break;
    case editcmd::kSelectAll: run("selectAll"); break;
    case editcmd::kJustifyLeft: run("justifyLeft"); break;
    case editcmd::kJustifyCenter: run("justifyCenter"); break;
    case editcmd::kJustifyRight: run("justifyRight"); break;
    case editcmd::kUnorderedList: RunScript(QStringLiteral("__diaryEditor.insertList()")); break;
    case editcmd::kUnlink: RunScript(QStringLiteral("__diaryEditor.unlink()")); break;
    case editcmd::kSetForeColor:
    case editcmd::kSetBackColor: {
      QString color;
      if (const auto* n = std::get_if<std::int32_t>(&value)) color = CssColor(*n);
      else if (const auto* s = std::get_if<std::string>(&value)) color = Q(*s);
      if (color.isEmpty()) break;
      run(command == editcmd::kSetForeColor ? "foreColor" : "backColor", JsString(QStringView(color)));
      break;
    }
    case editcmd::kSetFontSize: {
      const std::optional<std::int32_t> size = NumberOf(value);
      if (!size) break;
      run("fontSize", QStringLiteral("'%1'").arg(std::clamp<std::int32_t>(*size, 1, 7)));
      break;
    }
    case editcmd::kSetFontName: {
      const std::string name = TextOf(value);
      if (!name.empty()) run("fontName", JsString(name));
      break;
    }
    case editcmd::kHyperlink:
    case editcmd::kImage: AskAndInsert(command, option, value); break;
    case editcmd::kFindText: RunFind(); break;
    case editcmd::kInsertRow: table("insertRow"); break;
    case editcmd::kInsertColumn: table("insertColumn"); break;
    case editcmd::kDeleteRows: table("deleteRows"); break;
    case editcmd::kDeleteColumns: table("deleteColumns"); break;
    case editcmd::kSplitCell: table("splitCell"); break;
    case editcmd::kMergeCells: table("mergeCells"); break;
    default: break;
  }
}

void HtmlEditorControl::AskAndInsert(int command, int option, const CommandValue& value) {
  if (mode_ == EditorMode::Browse) return;  // nothing can be inserted into a page in browse mode
  const bool image = command == editcmd::kImage;
  std::string address = TextOf(value);
  if (option == execopt::kPromptUser || address.empty()) {
    InputBoxRequest request;
    if (image) {
      request.prompt = "图片的网址，或电脑上的图片文件：";
      request.title = "插入图片";
      request.initialText = address;
      request.fileFilter = "图片文件|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.webp|所有文件|*.*";
    } else {
      request.prompt = "链接的网址：";
      request.title = "插入超链接";
      const QVariant current = Evaluate(QStringLiteral("__diaryEditor.linkAtCaret()"));
      request.initialText = !address.empty() ? address
                            : current.isNull() || !current.isValid() ? std::string("http://")
                                                                      : current.toString().toStdString();
    }
    const std::optional<std::string> answer = ShowInputBox(request);
    if (!answer) return;
    address = TrimSpaces(*answer);
    if (address.empty()) return;
  }
  QString target = Q(address);
  if (image && !HasScheme(target)) {
    // A file of this computer: the picture must be there.
    const QFileInfo file(QDir::fromNativeSeparators(target));
    if (!file.isFile()) {
      Tell("找不到图片文件“" + address + "”。", Icon::Warning, "插入图片");
      return;
    }
    target = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
  }
  RunScript(QStringLiteral("__diaryEditor.%1(%2)")
                .arg(image ? QLatin1String("insertImage") : QLatin1String("createLink"), JsString(QStringView(target))));
}

void HtmlEditorControl::RunFind() {
  ShowFindDialog(widget_ ? widget_->window() : nullptr, [this](const FindQuery& query) {
    const QVariant found = Evaluate(QStringLiteral("__diaryEditor.find(%1, %2, %3)")
                                        .arg(JsString(query.text))
                                        .arg(query.matchCase ? "true" : "false")
                                        .arg(query.backwards ? "true" : "false"));
    return found.toBool();
  });
}

}  // namespace platform
