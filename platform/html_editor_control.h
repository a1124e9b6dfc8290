// The HTML editing control: one HTML document that the user edits in place, with the command set of a
// DHTML editing control (ExecCommand with its command ids and options), the whole document as HTML
// (DocumentHTML), browse mode, and the two mouse events the program uses.
//
// It stands on a QWebEngineView. The view loads one empty page once; every document after that is put
// into that page by the control's own script, which runs in an isolated script world. JavaScript is off
// for the page, so a document's own scripts (script elements, event attributes, javascript: links)
// never run, in either mode; the page never navigates away (links, refreshes, form posts and dropped
// files are refused, and no window opens), so clicking a link never replaces the document.
//
// Reading DocumentHTML asks the page and waits for the answer (a nested event loop that leaves user
// input queued), so it gives the document as it is at that moment, typing included. The page reports
// each change of the document (typing, commands, writes of DocumentHTML) shortly after it happens,
// through DocumentChanged; a burst of changes comes as one report. The page sends only the part of the
// document that changed since the control's last read, so keeping a copy of a large document up to date
// costs the user-interface thread little.
//
// Until the page has loaded (a fraction of a second after Create) the control keeps what it is given:
// a document written then is put into the page once it is there, and reads answer with it.
//
// Making the first page of a run starts the web engine, which takes most of a second. A control created
// with startLater makes its view at once (it has its place on the window) but its page only on
// StartPage, so the engine can start after something more urgent (the login window) is on the screen.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/units.h"
#include "platform/window.h"

class QWebEngineView;

namespace platform {

// Command ids of ExecCommand: the DHTML editing control's numbering.
namespace editcmd {
inline constexpr int kBold = 5000;
inline constexpr int kCopy = 5002;
inline constexpr int kCut = 5003;
inline constexpr int kDeleteColumns = 5006;
inline constexpr int kDeleteRows = 5007;
inline constexpr int kFindText = 5008;
inline constexpr int kHyperlink = 5016;
inline constexpr int kImage = 5017;
inline constexpr int kInsertColumn = 5020;
inline constexpr int kInsertRow = 5021;
inline constexpr int kItalic = 5023;
inline constexpr int kJustifyCenter = 5024;
inline constexpr int kJustifyLeft = 5025;
inline constexpr int kJustifyRight = 5026;
inline constexpr int kMergeCells = 5029;
inline constexpr int kPaste = 5032;
inline constexpr int kSelectAll = 5035;
inline constexpr int kSetBackColor = 5042;
inline constexpr int kSetFontName = 5044;
inline constexpr int kSetFontSize = 5045;
inline constexpr int kSetForeColor = 5046;
inline constexpr int kSplitCell = 5047;
inline constexpr int kUnderline = 5048;
inline constexpr int kUnlink = 5050;
inline constexpr int kUnorderedList = 5051;
}  // namespace editcmd

// Options of ExecCommand.
namespace execopt {
inline constexpr int kDoDefault = 0;
inline constexpr int kPromptUser = 1;  // a command that needs a value asks the user for it
}  // namespace execopt

// The value of a command: none, a whole number or a text.
using CommandValue = std::variant<std::monostate, std::int32_t, std::string>;

struct HtmlEditorDesign {
  Place place{};
  bool visible = true;
  bool startLater = false;  // the page is made by StartPage, not by Create
  // Pixels kept clear above the document, for a unit that stands over the control's top edge; the
  // space belongs to the page, never to the document.
  int topInset = 0;
};

// How the control shows its document: editable, or as a page that cannot be edited (browse mode).
enum class EditorMode { Edit, Browse };

class HtmlEditorControl : public Unit {
 public:
  HtmlEditorControl();
  ~HtmlEditorControl() override;

  // The right mouse button went down over the document (position in the control, Qt modifier keys).
  std::function<void(int x, int y, int keyState)> RightButtonDown;
  // The mouse moved over the document.
  std::function<void(int x, int y, int keyState)> MouseMoved;
  // The document changed (raised shortly after; one report may stand for several changes).
  std::function<void()> DocumentChanged;
  // ExecCommand was called (raised first, with its arguments as given, whether or not the command can run).
  std::function<void(int command, int option, const CommandValue& value)> CommandSent;

  void Create(Window& window, const HtmlEditorDesign& design);
  // Makes the page and starts loading it, for a control created with startLater; nothing when the page
  // is there already or the control has no view.
  void StartPage();

  // The whole document as HTML, as it is now. The empty document reads as the empty text. Nothing when
  // the page did not give it: it did not answer in time (see SetAnswerTimeout), or it went away with the
  // read on its way. Before the page has loaded, the document kept for it.
  std::optional<std::string> ReadDocument();
  // The same, or the document as last read when the page did not give it.
  std::string DocumentHTML();
  // Replaces the whole document (any size); the caret goes to its start.
  void SetDocumentHTML(std::string_view html);

  // Browse: the document is shown as a page and cannot be edited; Edit: it can be edited.
  EditorMode Mode() const { return mode_; }
  void SetMode(EditorMode mode);

  // Runs a command on the selection or at the caret, as the DHTML editing control runs it:
  //   cut, copy, paste, select all; bold, italic, underline; justify left, centre, right; bulleted list;
  //   fore and back colour (value: a COLORREF 0x00BBGGRR); font size (value 1-7, other numbers taken as
  //   the nearest of them); font name (value: the face name);
  //   hyperlink (value: the address; without one, or with kPromptUser, the control asks for it), unlink;
  //   image (the same, asking for an address or a picture file); find (the control's find dialog);
  //   insert row (above the caret's row), insert column (left of the caret's column), delete the
  //   selected rows or columns, split the caret's cell, merge the selected cells.
  // Editing commands do nothing in browse mode; copy, select all and find work in both modes. Unknown
  // ids and commands that do not apply where the caret is do nothing. Nothing is reported.
  void ExecCommand(int command, int option, const CommandValue& value = {});

  // The largest paste the document takes, in UTF-16 units of the clipboard's HTML (or its text when it
  // has no HTML). A larger paste (by the keys, the paste command, or any other way) is refused with a
  // message before it changes the document.
  static constexpr int kLargestPaste = 2'000'000;

  // Puts the HTML at the caret in place of the selection; nothing in browse mode.
  void InsertHTML(std::string_view html);

  // --- For those who keep a copy of the document

  // The document as the control last read it (by DocumentHTML or ReadSoon), and whether the page has
  // reported a change since that read.
  const std::string& LastReadHTML() const { return text_; }
  bool HasUnreadChanges() const;
  // Reads the document without waiting; `done` runs once LastReadHTML holds it (read: true) or once the
  // page went away before it answered (read: false); not when the control is gone first.
  void ReadSoon(std::function<void(bool read)> done);

  // How long a read or another answer of the page is waited for (30 s unless set).
  void SetAnswerTimeout(int milliseconds) { answerTimeoutMs_ = milliseconds; }

  // True once the page is loaded and takes commands.
  bool IsReady() const { return ready_; }
  // The view, and the inner widget that takes the mouse and the keys (nullptr until the page loaded).
  QWebEngineView* view() const;
  QWidget* inputWidget() const;

 private:
  class Page;
  class InputFilter;

  // The page with the control's settings and script, set on the view.
  Page* MakePage(QWebEngineView* view);
  // Takes the page as the control's and loads the empty page into it.
  void UsePage(Page* page);
  void LoadEmptyPage();
  void OnLoaded(bool ok);
  void OnChangeReported(std::int64_t generation);
  void OnPageGone();
  void WatchInputWidget();
  // Runs a script of the control in the page; the answer comes to `done` (not when the control or the
  // page is gone first).
  void RunScript(const QString& script, std::function<void(const QVariant&)> done = {});
  // Runs a script and waits for its answer (user input stays queued meanwhile); an invalid QVariant
  // when the page is not there or does not answer.
  QVariant Evaluate(const QString& script);
  // One wait for an answer of the page.
  struct Waiter {
    bool done = false;
    QVariant answer;
    QPointer<QEventLoop> loop;
    void Finish() {
      done = true;
      if (loop) loop->quit();
    }
  };
  // Waits until the waiter is finished, the page goes, or a long time has passed.
  void Wait(const std::shared_ptr<Waiter>& waiter);
  void IssueRead();
  enum class ReadOutcome { kApplied, kMismatch, kKeysOnTheirWay };
  // Applies an answer of the page's read(): kMismatch when a splice does not fit the text held.
  ReadOutcome ApplyRead(const QVariant& answer);
  void PutDocument(std::string_view html);
  // Sends what waits in outgoing_ (of a long document, one part) in the next turn of the event loop.
  void SendOutgoingSoon();
  // Sends a script to the page now.
  void Send(const QString& script, std::function<void(const QVariant&)> done);
  void RunFind();
  // Whether the clipboard's content is within kLargestPaste; the message that refuses it.
  static bool ClipboardFits();
  void RefusePaste();
  void AskAndInsert(int command, int option, const CommandValue& value);

  QPointer<QWebEngineView> view_;
  QPointer<Page> page_;
  QPointer<QWidget> inputWidget_;
  std::unique_ptr<InputFilter> inputFilter_;
  std::unique_ptr<QObject> alive_;     // the context of the page's answers: none come once it is gone
  std::uint64_t pageSerial_ = 0;       // which page answers belong to
  int loadAttempts_ = 0;
  bool ready_ = false;
  EditorMode mode_ = EditorMode::Edit;
  int topInset_ = 0;
  bool readInFlight_ = false;
  qint64 keysSent_ = 0;                // key presses passed to the page since it loaded
  QElapsedTimer keyWait_;              // how long reads have waited for keys on their way
  int answerTimeoutMs_ = 30000;
  std::vector<std::function<void(bool)>> waitingReads_;   // reads asked for while one was on its way
  std::vector<std::function<void(bool)>> inFlightReads_;  // reads the read on its way answers
  std::vector<std::weak_ptr<Waiter>> waiters_;       // the waits in progress, innermost last

  // What waits to go to the page while the rest of a long document is on its way: that rest (sent a
  // part at a time) and the scripts run after it, in order.
  struct Outgoing {
    QString script;
    std::function<void(const QVariant&)> done;
    QString rest;      // the long document, when this is one
    qsizetype at = 0;  // where its part still to be sent starts
  };
  std::deque<Outgoing> outgoing_;

  std::string text_;                 // the document as last read (or as written before the page loaded)
  std::uint64_t textId_ = 0;         // the page's id of text_, 0 when the page does not know it
  std::int64_t readGeneration_ = 0;  // the page's change count at that read
  std::int64_t heardGeneration_ = 0; // the highest change count the page reported
  bool writtenSinceRead_ = false;    // the document was written since the last read
  bool pendingDocument_ = false;     // text_ waits to be put into the page once it has loaded
};

}  // namespace platform
