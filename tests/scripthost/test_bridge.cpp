// The objects the scripts reach through spam.MainForm: Qt objects by name
// and property, renderer objects by published property.

#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QGuiApplication>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include "bridge.h"
#include "effect_settings.h"
#include "host_environment.h"

namespace {

// Each test gets a fresh form tree, reached from scripts as spam.MainForm, while the interpreter
// and its record are shared by the whole program through HostEnvironment.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what earlier tests left in the shared record, so counts start at zero.
    HostEnvironment::Record().Reset();
    // Scripts find objects by these names, so a rename here breaks every path string in the tests
    // below.
    form.setObjectName("frmTavix");
    panel->setObjectName("dpSettings");
    timer->setObjectName("tmrClearMem");
    label->setObjectName("FxLabel1");
    other->setObjectName("Other");
    timer->setInterval(10000);
    // Caption, Color and Items are dynamic properties set with setProperty, so the bridge is
    // checked on dynamic properties as well as on declared ones such as interval.
    form.setProperty("Caption", QString::fromUtf8("\xe5\x9b\xbd"));
    form.setProperty("Color", QColor(0x11, 0x22, 0x33));
    form.setProperty("Items", QStringList{"a", "b"});
    // Counts every change notification the effect sends, so a published-property write can be
    // checked to fire an exact number of them.
    effect.OnChanged = [this](TNotifyClass*) { ++changes; };
    // Maps Qt objects to renderer objects: only label and other have one, and every other object
    // gets null and so exposes only its Qt side.
    SetPublishedObjectHook([this](QObject* o) -> TPersistent* {
      if (o == label) return &effect;
      if (o == other) return &otherEffect;
      return nullptr;
    });
    // Runs after the names and the hook are in place, since the form is what spam.MainForm
    // resolves to.
    host.SetMainForm(&form);
  }
  void TearDown() override {
    // Removes the globals the tests bind to bridge objects, so none outlives this fixture's
    // objects; pop with a default ignores names that were never set.
    host.Execute("for name in ('kept', 'shadow', 'calls'):\n    globals().pop(name, None)");
    // Clears the hook, whose lambda captures this fixture and would dangle once the fixture is
    // gone.
    SetPublishedObjectHook(nullptr);
  }

  // Runs one statement and gives the text of the script error it raised, or "(no error)"; any
  // other exception type passes through to the test.
  std::string ErrorOf(const std::string& statement) {
    try {
      host.Execute(statement, "<test>");
    } catch (const EScriptError& e) {
      return e.what();
    }
    return "(no error)";
  }
  // Evaluates a path below spam.MainForm; __import__ makes it work even when spam was never
  // imported into the globals.
  std::string Eval(const std::string& expression) { return host.Evaluate("__import__('spam').MainForm." + expression); }
  // Executes an assignment below spam.MainForm, importing spam first in the same text.
  void Set(const std::string& statement) { host.Execute("import spam\nspam.MainForm." + statement); }

  // A reference to the one process-wide host, since a second interpreter is refused.
  ScriptHost& host = HostEnvironment::Host();
  QObject form;
  // Members are initialised in declaration order, so form must stay declared before these
  // children; form owns them all and deletes any still alive when it is destroyed.
  QObject* panel = new QObject(&form);
  QTimer* timer = new QTimer(panel);
  QObject* label = new QObject(panel);
  QObject* other = new QObject(&form);
  // Returned by the hook for label; its Shadow and Gradual parts are what scripts reach through
  // FxLabel1.
  TFxEffect effect;
  TFxEffect otherEffect;
  int changes = 0;
};

// Lookup finds tmrClearMem directly under the form although its parent is dpSettings, and enums
// read back as their key names. Color was set as QColor(0x11, 0x22, 0x33) and reads as 0x332211:
// red in the low byte, blue in the high byte.
TEST_F(BridgeTest, ReadsChildrenAtAnyDepthAndQtProperties) {
  struct Case {
    const char* path;
    std::string value;
  } cases[] = {
      {"tmrClearMem.objectName", "tmrClearMem"},
      {"dpSettings.tmrClearMem.interval", "10000"},
      {"tmrClearMem.singleShot", "False"},
      {"tmrClearMem.timerType", "CoarseTimer"},
      {"tmrClearMem.active", "False"},
      {"Caption", "\xe5\x9b\xbd"},
      {"Color", std::to_string(0x332211)},
      {"Items", "['a', 'b']"},
      {"tmrClearMem == spam.MainForm.dpSettings.tmrClearMem", "True"},
  };
  // The last case names spam inside the expression itself, so it must be imported into the
  // globals.
  host.Execute("import spam");
  for (const Case& c : cases) EXPECT_EQ(Eval(c.path), c.value) << c.path;
}

TEST_F(BridgeTest, WritesQtProperties) {
  Set("tmrClearMem.interval = 250");
  Set("tmrClearMem.singleShot = True");
  Set("tmrClearMem.timerType = 'VeryCoarseTimer'");
  // 0x0000FF puts 0xFF in the low byte, which becomes red, the same byte order as reading.
  Set("Color = 0x0000FF");
  Set("Caption = 'new'");
  Set("Items = ['x']");
  EXPECT_EQ(timer->interval(), 250);
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->timerType(), Qt::VeryCoarseTimer);
  EXPECT_EQ(form.property("Color").value<QColor>(), QColor(0xFF, 0, 0));
  EXPECT_EQ(form.property("Caption").toString(), "new");
  EXPECT_EQ(form.property("Items").toStringList(), QStringList{"x"});
  // An integer is taken as the enum's numeric value; Qt::PreciseTimer is 0.
  Set("tmrClearMem.timerType = 0");
  EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
}

// Only children and properties are reachable: methods such as Close and start are unknown
// attributes.
TEST_F(BridgeTest, Errors) {
  struct Case {
    const char* statement;
    std::string text;
  } cases[] = {
      {"spam.MainForm.Close()", "AttributeError: Unknown attribute \"Close\""},
      {"spam.MainForm.tmrClearMem.start", "AttributeError: Unknown attribute \"start\""},
      {"spam.MainForm.NoSuchThing = 1", "AttributeError: Unknown attribute \"NoSuchThing\""},
      {"spam.MainForm.tmrClearMem.active = True", "AttributeError: Property \"active\" is read-only"},
      {"spam.MainForm.tmrClearMem.timerType = 'Sloppy'", "ValueError: 'Sloppy' is not a value of TimerType"},
      {"spam.MainForm.tmrClearMem.interval = 'abc'", "TypeError: Cannot assign a str to property \"interval\""},
      {"spam.MainForm.FxLabel1.Shadow.Nope", "AttributeError: Unknown attribute \"Nope\""},
      {"spam.MainForm.FxLabel1.Gradual.Style = 'gsNowhere'", ""},
  };
  host.Execute("import spam");
  for (const Case& c : cases) {
    std::string error = ErrorOf(c.statement);
    // An empty expected text means only the ValueError prefix is checked.
    if (c.text.empty())
      EXPECT_EQ(error.rfind("ValueError: ", 0), 0u) << c.statement << ": " << error;
    else
      EXPECT_EQ(error, c.text) << c.statement;
  }
}

TEST_F(BridgeTest, DestroyedObjectIsAClearError) {
  const std::string destroyed = "ValueError: The object behind this reference has been destroyed";
  // The references are held in globals before the objects go away; TearDown pops them.
  host.Execute("import spam\nkept = spam.MainForm.tmrClearMem\nshadow = spam.MainForm.FxLabel1.Shadow");
  // Deleting the timer removes it from its parent, so the form's destructor does not delete it
  // again.
  delete timer;
  // A held reference raises instead of touching the deleted object, while a fresh lookup by name
  // simply no longer finds the child.
  EXPECT_EQ(ErrorOf("kept.interval"), destroyed);
  EXPECT_EQ(ErrorOf("spam.MainForm.tmrClearMem"), "AttributeError: Unknown attribute \"tmrClearMem\"");
  // A renderer object reached through a destroyed Qt object is not touched
  // either (its owner took it along).
  EXPECT_EQ(host.Evaluate("shadow.Blur"), "80");
  // Once label is destroyed, every read, write and dir on the renderer reference fails the same
  // way, although the effect member still exists.
  delete label;
  // Keeps the hook from mapping a later object created at the same address to effect.
  label = nullptr;
  for (const char* statement : {"shadow.Blur", "shadow.Blur = 3", "dir(shadow)"})
    EXPECT_EQ(ErrorOf(statement), destroyed) << statement;
  // repr still works on a destroyed reference, so printing one never raises.
  EXPECT_EQ(host.Evaluate("repr(shadow)"), "<destroyed object>");
  // The failed write left the effect untouched.
  EXPECT_EQ(effect.Shadow()->Blur(), 80);
}

// A control's click and change events take a script function, which the
// control then calls with itself; reading the event gives the function.
TEST_F(BridgeTest, ScriptFunctionsHandleTheControlsEvents) {
  // Owned by panel, so it is found below the form and deleted with it.
  auto* action = new QAction(panel);
  action->setObjectName("dxbOutline");
  // Checkable, so trigger toggles the checked state and fires the change event as well as the
  // click.
  action->setCheckable(true);
  host.Execute(
      "import spam\n"
      "calls = []\n"
      "def clicked(sender):\n    calls.append('click ' + sender.objectName)\n"
      "def changed(sender):\n    calls.append('change %s' % sender.checked)\n"
      "spam.MainForm.dxbOutline.OnClick = clicked\n"
      "spam.MainForm.dpSettings.dxbOutline.OnChange = changed\n");
  // Reading an event gives back the very function object assigned.
  EXPECT_EQ(Eval("dxbOutline.OnClick is __import__('__main__').clicked"), "True");
  EXPECT_EQ(Eval("dxbOutline.OnChange.__name__"), "changed");
  EXPECT_EQ(host.Evaluate("[n for n in dir(spam.MainForm.dxbOutline) if n.startswith('On')]"),
            "['OnChange', 'OnClick']");
  // trigger toggles before it signals the trigger, so the change handler runs before the click
  // handler.
  action->trigger();
  EXPECT_EQ(host.Evaluate("calls"), "['change True', 'click dxbOutline']");
  // Another function replaces the first; None removes it.
  host.Execute("del calls[:]\nspam.MainForm.dxbOutline.OnClick = lambda sender: calls.append('other')");
  action->trigger();
  // The second trigger unchecks the action, hence checked is False.
  EXPECT_EQ(host.Evaluate("calls"), "['change False', 'other']");
  // Assigning None detaches both handlers; reading the event then gives None.
  host.Execute("del calls[:]\nspam.MainForm.dxbOutline.OnClick = None\nspam.MainForm.dxbOutline.OnChange = None");
  action->trigger();
  EXPECT_EQ(host.Evaluate("calls"), "[]");
  EXPECT_EQ(Eval("dxbOutline.OnClick"), "None");
  // A control without the event, and a value that cannot be called.
  EXPECT_EQ(ErrorOf("spam.MainForm.tmrClearMem.OnClick = len"), "AttributeError: Unknown attribute \"OnClick\"");
  // The message names the Python type of the value, here int.
  EXPECT_EQ(ErrorOf("spam.MainForm.dxbOutline.OnClick = 3"), "TypeError: Cannot assign a int to event \"OnClick\"");
}

// An error in a script's handler cannot travel back through Qt: it goes to
// the console with its traceback and to the window's error box.
TEST_F(BridgeTest, AnErrorInAnEventHandlerIsShownAndTheProgramGoesOn) {
  auto* action = new QAction(panel);
  action->setObjectName("dxBarNew");
  host.Execute(
      "import spam\n"
      "def broken(sender):\n    raise ValueError('no new symbol')\n"
      "spam.MainForm.dxBarNew.OnClick = broken\n");
  // Clears what loading the script recorded, so only the handler's error is counted.
  HostEnvironment::Record().Reset();
  action->trigger();
  EXPECT_EQ(HostEnvironment::Record().errors, std::vector<std::string>{"ValueError: no new symbol"});
  EXPECT_NE(HostEnvironment::MemoText().find("in broken"), std::string::npos) << HostEnvironment::MemoText();
  // The failing handler stays attached: a second trigger runs it again and records a second error.
  action->trigger();
  EXPECT_EQ(HostEnvironment::Record().errors.size(), 2u);
}

// dir on the form lists children at any depth plus static and dynamic Qt properties; on FxLabel1
// it adds the renderer's published properties.
TEST_F(BridgeTest, DirListsChildrenAndProperties) {
  host.Execute("import spam\nnames = dir(spam.MainForm)\nlabel_names = dir(spam.MainForm.FxLabel1)");
  for (const char* name : {"dpSettings", "tmrClearMem", "FxLabel1", "objectName", "Caption"})
    EXPECT_EQ(host.Evaluate(std::string("'") + name + "' in names"), "True") << name;
  for (const char* name : {"Shadow", "Gradual", "Blur", "objectName"})
    EXPECT_EQ(host.Evaluate(std::string("'") + name + "' in label_names"), "True") << name;
}

// Published properties read as native values: enums as names, booleans as True or False, integers
// as int.
TEST_F(BridgeTest, PublishedPropertiesOfRendererObjects) {
  host.Execute("import spam\nfx = spam.MainForm.FxLabel1");
  EXPECT_EQ(host.Evaluate("fx.Gradual.Style"), "gsLeftToRight");
  EXPECT_EQ(host.Evaluate("fx.Shadow.Enabled"), "False");
  EXPECT_EQ(host.Evaluate("type(fx.Shadow.Blur).__name__"), "int");
  host.Execute("fx.Shadow.Enabled = True");
  // Enabling may notify more than once, so the count after it becomes the baseline instead of a
  // fixed number.
  int afterEnable = changes;
  EXPECT_GE(afterEnable, 1);
  host.Execute("fx.Shadow.Blur = 10");
  EXPECT_EQ(effect.Shadow()->Blur(), 10);
  // One Blur write sends exactly one change notification.
  EXPECT_EQ(changes, afterEnable + 1);
  EXPECT_EQ(host.Evaluate("fx.Shadow.Blur"), "10");
  host.Execute("fx.Gradual.Style = 'gsTopToBottom'\nfx.Outline = True");
  EXPECT_EQ(host.Evaluate("fx.Gradual.Style"), "gsTopToBottom");
  EXPECT_TRUE(effect.Outline());
  // Writing an object property assigns into the owned object.
  otherEffect.Shadow()->SetBlur(33);
  // Assigning an object property copies the other object's values into effect's own Shadow; the
  // two Shadow objects stay distinct.
  host.Execute("fx.Shadow = spam.MainForm.Other.Shadow");
  EXPECT_EQ(effect.Shadow()->Blur(), 33);
  EXPECT_NE(effect.Shadow(), otherEffect.Shadow());
  // Drops the script's reference before the fixture's effect is destroyed.
  host.Execute("del fx");
}

}  // namespace

int main(int argc, char** argv) {
  // QAction, the events' control here, needs the GUI application object.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QAction needs the application object to exist before any test creates one.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new HostEnvironment);
  return RUN_ALL_TESTS();
}
