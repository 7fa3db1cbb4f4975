// DLL_Configure of the shipped plug-ins: the dialog edits the INI file and the sender applies it at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "e131_packet.h"
#include "ini_file.h"
#include "output/plugin_host.h"

namespace fs = std::filesystem;

namespace {

// Runs step on the dialog once DLL_Configure has shown it (the dialog is modal, so from the event loop).
void OnDialog(std::function<void(QDialog*)> step) {
  // The 50 ms timer fires from the event loop that the modal dialog's own exec runs, so step sees
  // the dialog DLL_Configure opened; OnDialog must therefore be called before the blocking
  // ConfigurePlugin call. With no modal widget the test records a failure instead of waiting on a
  // dialog that never came.
  QTimer::singleShot(50, [step] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) {
      ADD_FAILURE() << "no modal set-up dialog";
      return;
    }
    step(d);
  });
}

// Presses a standard button of the first button box found, as a user's click would, so the
// dialog's own checks run.
void Click(QDialog* d, QDialogButtonBox::StandardButton which) {
  d->findChild<QDialogButtonBox*>()->button(which)->click();
}

class Rig {
 public:
  explicit Rig(const std::string& name) : name_(name) {
    char tmpl[] = "/tmp/vdj_setup_dialog_XXXXXX";
    dir_ = mkdtemp(tmpl);
    // Points the configuration root into the temporary folder, which is where Ini() expects the
    // plug-in's file, so the tests use settings of their own.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    fs::create_directories(dir_ / "Plugin");
    // Only the plug-in under test is copied, which is why each test can assert a plug-in count of
    // 1.
    fs::copy_file(fs::path(VDJ_PLUGIN_BUILD_DIR) / (name + ".so"), dir_ / "Plugin" / (name + ".so"));
  }
  ~Rig() {
    // The host goes first, while the copied plug-in and its INI file still exist on disk.
    host_.reset();
    fs::remove_all(dir_);
  }
  fs::path Ini() const { return dir_ / "config" / "VeltranoDJ" / "plugins" / (name_ + ".ini"); }
  vdj::PluginHost& Load() {
    host_ = std::make_unique<vdj::PluginHost>(flags_);
    host_->LoadPlugins(dir_);
    return *host_;
  }
  vdjplug::IniValues Saved() const {
    std::string text;
    vdjplug::ReadTextFile(Ini(), &text);
    return vdjplug::ParseIniSection(text, "output");
  }
  const fs::path& dir() const { return dir_; }

 private:
  std::string name_;
  fs::path dir_;
  vdj::Arr1<vdj::u8, vdj::kStatusFlags> flags_{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  std::unique_ptr<vdj::PluginHost> host_;
};

}  // namespace

TEST(SetupDialog, E131SavesValidSettingsAndTheSenderUsesThemAtOnce) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A zero port in the bind lets the system choose a free one; getsockname reads it back for the
  // INI file, and the 5 s receive timeout ends the wait below if nothing arrives.
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  Rig rig("e131");
  fs::create_directories(rig.Ini().parent_path());
  // The comment line checks that saving keeps the user's own lines; the address sends the stream
  // to the test's socket instead of multicast.
  std::ofstream(rig.Ini()) << "; mine\n[output]\naddress=127.0.0.1\nport=" << ntohs(a.sin_port) << "\nuniverse=5\n";
  vdj::PluginHost& host = rig.Load();
  ASSERT_EQ(host.PluginCount(), 1);

  // A bad address is refused in the dialog, which stays open; then a good set is saved.
  OnDialog([&](QDialog* d) {
    EXPECT_EQ(d->findChild<QSpinBox*>("universe")->value(), 5);
    d->findChild<QLineEdit*>("address")->setText("999.1.1.1");
    // The first OK, with an invalid address, must leave the dialog open with its error label
    // filled.
    Click(d, QDialogButtonBox::Ok);
    EXPECT_TRUE(d->isVisible());
    EXPECT_NE(d->findChild<QLabel*>("error")->text().indexOf("not an IPv4 address"), -1);
    if (const char* shot = getenv("VDJ_SCREENSHOT")) d->grab().save(QString::fromUtf8(shot));
    d->findChild<QLineEdit*>("address")->setText("127.0.0.1");
    d->findChild<QSpinBox*>("universe")->setValue(9);
    d->findChild<QSpinBox*>("priority")->setValue(150);
    d->findChild<QLineEdit*>("source_name")->setText("Booth");
    EXPECT_TRUE(d->findChild<QLineEdit*>("cid")->isReadOnly());
    Click(d, QDialogButtonBox::Ok);
  });
  EXPECT_TRUE(host.ConfigurePlugin(0, 0));

  const vdjplug::IniValues saved = rig.Saved();
  EXPECT_EQ(saved.at("universe"), "9");
  EXPECT_EQ(saved.at("priority"), "150");
  EXPECT_EQ(saved.at("source_name"), "Booth");
  EXPECT_EQ(saved.at("address"), "127.0.0.1");
  // The INI had no cid, so Configure generated one and stored it through keep.
  EXPECT_TRUE(vdjplug::ParseCid(saved.at("cid")).has_value()) << "the generated id is kept";
  std::string text;
  vdjplug::ReadTextFile(rig.Ini(), &text);
  EXPECT_EQ(text.rfind("; mine\n", 0), 0u) << "the user's lines stay";

  bool seen = false;
  std::uint8_t buf[1024];
  // Packets from before the change (universe 5, and the three stream-terminated ones Configure
  // sends when the socket is already open) come first, so up to 100 are skipped until one matches;
  // a receive error or timeout ends the loop.
  for (int i = 0; i < 100 && !seen; ++i) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0) break;
    // Universe 9 is sent high byte first, so bytes 113 and 114 hold 0 and 9; the name is compared
    // up to its terminating zero.
    seen = n >= 126 && (buf[113] << 8 | buf[114]) == 9 && buf[108] == 150 &&
           std::string(reinterpret_cast<char*>(buf) + 44) == "Booth";
  }
  EXPECT_TRUE(seen) << "no packet for universe 9 from source Booth after OK";
  close(fd);
}

TEST(SetupDialog, CancelLeavesTheFileAsItWas) {
  Rig rig("artnet");
  fs::create_directories(rig.Ini().parent_path());
  std::ofstream(rig.Ini()) << "[output]\naddress=127.0.0.1\nport=9\nuniverse=3\n";
  vdj::PluginHost& host = rig.Load();
  ASSERT_EQ(host.PluginCount(), 1);
  OnDialog([&](QDialog* d) {
    d->findChild<QSpinBox*>("universe")->setValue(4000);
    Click(d, QDialogButtonBox::Cancel);
  });
  EXPECT_TRUE(host.ConfigurePlugin(0, 0));
  EXPECT_EQ(rig.Saved().at("universe"), "3");
}

TEST(SetupDialog, UsbDeviceIsChosenFromAnEditableListAndUsedAtOnce) {
  int master = -1, slave = -1;
  // The pseudo-terminal's slave path serves as the device the plug-in opens, and the master end
  // reads what it writes.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string path = ttyname(slave);

  Rig rig("vdj_usb");
  fs::create_directories(rig.Ini().parent_path());
  // A name no interface has; the editable list must still show it as the current text.
  std::ofstream(rig.Ini()) << "[output]\ndevice=No Such Interface\n";
  vdj::PluginHost& host = rig.Load();
  ASSERT_EQ(host.PluginCount(), 1);
  OnDialog([&](QDialog* d) {
    auto* device = d->findChild<QComboBox*>("device");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isEditable());
    EXPECT_EQ(device->currentText().toStdString(), "No Such Interface");
    EXPECT_EQ(device->itemText(0), "") << "empty (the first interface found) is offered first";
    EXPECT_EQ(d->findChild<QSpinBox*>("rate")->value(), 22);
    if (const char* shot = getenv("VDJ_SCREENSHOT")) d->grab().save(QString::fromUtf8(shot));
    device->setEditText(QString::fromStdString(path));
    Click(d, QDialogButtonBox::Ok);
  });
  EXPECT_TRUE(host.ConfigurePlugin(0, 0));
  EXPECT_EQ(rig.Saved().at("device"), path);

  // The sender opens the new device without a restart: the frame and the watchdog arrive.
  std::string got;
  // Reads for up to 50 polls of 100 ms, collecting bytes until the watchdog sequence appears.
  for (int i = 0; i < 50 && got.find("\xFE\x04") == std::string::npos; ++i) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  }
  // rfind from position 0 tests a prefix: the very first byte read must start an interface frame.
  EXPECT_EQ(got.rfind("\xB0", 0), 0u) << "no interface frame on the chosen device";
  EXPECT_NE(got.find("\xFE\x04"), std::string::npos) << "no watchdog on the chosen device";
  // The host stops the sender before the pty descriptors it writes to are closed.
  host.Shutdown();
  close(master);
  close(slave);
}

int main(int argc, char** argv) {
  // The dialogs need a QApplication, created before any test runs.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
