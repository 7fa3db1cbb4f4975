// Our own 3D-visualiser library: a window with the patched fixtures as lamps and the 512 channels live.
// It runs inside the console's process; the host calls every entry from its user-interface thread.
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <arpa/inet.h>

#include <chrono>
#include <memory>

#include "artnet_packet.h"
#include "ini_file.h"
#include "udp_sender.h"
#include "vdj_visualiser.h"

namespace {

// 512 channels in 32 columns make 16 grid rows, and the window is 8 + 32 × 34 + 8 = 1104 pixels
// wide.
constexpr int kChannels = 512;
constexpr int kColumns = 32;
constexpr int kCellW = 34, kCellH = 26;
constexpr int kLampW = 66, kLampH = 78;
constexpr int kMargin = 8;
// The repaint timer's period: however fast DasMevWriteDmx arrives, the view repaints at most 25
// times a second.
constexpr int kRepaintMs = 40;

// Shared by the exported entries and the window. dirty is set when the universe changes and
// cleared by the window's timer when it repaints.
struct State {
  std::array<uint8_t, kChannels> universe{};
  bool dirty = false;
  std::vector<VdjMevFixture> fixtures;
  // Indexed directly by channel number 1..512, with slot 0 unused. Where fixtures overlap, the
  // first fixture in the patch keeps the channel.
  std::array<int, kChannels + 1> owner{};  // fixture index + 1 per channel, 0 = free
  int writes = 0;
};
State g;

// Optional forwarding of the universe as Art-Net, for a visualiser on this or another machine.
// Set in $XDG_CONFIG_HOME/VeltranoDJ/plugins/visualiser.ini, section [artnet]: forward=1, address, universe.
class ArtNetForward {
 public:
  // Returns null when forward is not 1 or the UDP socket cannot be opened; an empty address means
  // broadcast.
  static std::unique_ptr<ArtNetForward> FromSettings() {
    using vdjplug::SettingKind;
    static const std::vector<vdjplug::SettingSpec> entries = {
        {"forward", "Forward as Art-Net", SettingKind::Integer, 0, 1, "0"},
        {"address", "Receiver address (empty: broadcast)", SettingKind::Ipv4OrEmpty, 0, 0, "127.0.0.1"},
        {"universe", "Art-Net port address", SettingKind::Integer, 0, vdjplug::kArtNetMaxPortAddress, "0"},
    };
    std::string text;
    vdjplug::ReadTextFile(vdjplug::PluginSettingsPath("visualiser"), &text);
    const vdjplug::Settings s = vdjplug::ResolveSettings(entries, vdjplug::ParseIniSection(text, "artnet"));
    if (s.Int("forward") != 1) return nullptr;
    in_addr a{};
    a.s_addr = htonl(INADDR_BROADCAST);
    if (!s.Text("address").empty()) inet_pton(AF_INET, s.Text("address").c_str(), &a);
    auto f = std::make_unique<ArtNetForward>(static_cast<std::uint16_t>(s.Int("universe")));
    // a holds the address in network byte order and Open takes a host-order number, hence ntohl.
    if (!f->udp_.Open(ntohl(a.s_addr), vdjplug::kArtNetPort)) return nullptr;
    return f;
  }
  explicit ArtNetForward(std::uint16_t portAddress) : portAddress_(portAddress) {}

  // At most 40 frames a second; an unchanged universe still goes out once a second.
  void Offer(const std::array<uint8_t, kChannels>& universe, bool changed) {
    // A change is remembered until a packet goes out. For example, with changes at 0, 10 and 20
    // ms, the first is sent, and the later ones go out with the first call at 25 ms or after.
    pending_ = pending_ || changed;
    const auto now = std::chrono::steady_clock::now();
    // pending_ and last_ start so that the very first Offer sends. An unchanged universe is resent
    // only when a call comes at least 1 s after the last packet.
    if (now - last_ < std::chrono::milliseconds(pending_ ? 25 : 1000)) return;
    last_ = now;
    pending_ = false;
    seq_ = vdjplug::NextArtNetSequence(seq_);
    const std::size_t n = vdjplug::BuildArtDmx(packet_, seq_, portAddress_, universe);
    // A size of 0 from BuildArtDmx sends nothing, though the sequence has already advanced.
    if (n > 0) udp_.Send(packet_.data(), n);
  }

 private:
  vdjplug::UdpSender udp_{"visualiser"};
  std::uint16_t portAddress_;
  std::uint8_t seq_ = 0;
  bool pending_ = true;
  std::chrono::steady_clock::time_point last_{};
  std::array<std::uint8_t, vdjplug::kArtDmxMaxSize> packet_{};
};
std::unique_ptr<ArtNetForward> g_forward;

// Channels are 1-based, and anything outside 1..512 reads as 0.
int Value(int channel) { return channel >= 1 && channel <= kChannels ? g.universe[static_cast<std::size_t>(channel - 1)] : 0; }

// Offsets are 1-based within the fixture, and 0 means the role is absent (-1). For example, First
// 10 and Red 2 read channel 11.
int Role(const VdjMevFixture& f, int32_t offset) { return offset > 0 ? Value(f.First + offset - 1) : -1; }

// The lamp's colour: RGB(W) channels scaled by the dimmer, else a warm white at the fixture's level.
QColor LampColour(const VdjMevFixture& f) {
  const int r = Role(f, f.Red), gr = Role(f, f.Green), b = Role(f, f.Blue), w = Role(f, f.White);
  const int dim = f.Dimmer > 0 ? Role(f, f.Dimmer) : 255;
  const bool rgb = r >= 0 || gr >= 0 || b >= 0;
  // Fog shows the highest of its channels as grey, from (90, 95, 105) at 0 to (240, 245, 255) at
  // 255.
  if (f.Kind == VDJ_FIXTURE_FOG) {
    int level = 0;
    for (int c = 0; c < f.Count; ++c) level = std::max(level, Value(f.First + c));
    return QColor(90 + level * 150 / 255, 95 + level * 150 / 255, 105 + level * 150 / 255);
  }
  if (!rgb) {
    int level = dim;
    // Without a dimmer, the highest channel of the fixture sets the level.
    if (f.Dimmer <= 0) {
      level = 0;
      for (int c = 0; c < f.Count; ++c) level = std::max(level, Value(f.First + c));
    }
    // A switch is either on or off: any level above 127 is lit.
    if (f.Kind == VDJ_FIXTURE_SWITCH) return level > 127 ? QColor(255, 220, 60) : QColor(40, 36, 20);
    // Warm white; for example, level 255 gives (255, 200, 120).
    return QColor(level, level * 200 / 255, level * 120 / 255);
  }
  const int white = std::max(w, 0);
  // White is added to each colour before the dimmer scales it, capped at 255, and absent colours
  // count as 0. For example, red 200, white 100 and dimmer 128 give 300 × 128 / 255 = 150.
  auto mix = [&](int c) { return std::min(255, (std::max(c, 0) + white) * dim / 255); };
  return QColor(mix(r), mix(gr), mix(b));
}

const char* KindText(int kind) {
  switch (kind) {
    case VDJ_FIXTURE_PAR: return "PAR";
    case VDJ_FIXTURE_DEVICE: return "Device";
    case VDJ_FIXTURE_SWITCH: return "Switch";
    case VDJ_FIXTURE_FOG: return "Fog";
    default: return "";
  }
}

QColor KindColour(int kind) {
  switch (kind) {
    case VDJ_FIXTURE_PAR: return QColor(240, 160, 60);
    case VDJ_FIXTURE_DEVICE: return QColor(90, 170, 255);
    case VDJ_FIXTURE_SWITCH: return QColor(230, 220, 80);
    case VDJ_FIXTURE_FOG: return QColor(170, 170, 190);
    default: return QColor(80, 80, 80);
  }
}

class VisualiserWindow : public QWidget {
 public:
  VisualiserWindow(const QString& program, const QString& code) {
    setObjectName(QStringLiteral("VdjVisualiserWindow"));
    setWindowTitle(QStringLiteral("3D View - %1 [%2]").arg(program, code));
    setAttribute(Qt::WA_OpaquePaintEvent);
    Relayout();
    auto* timer = new QTimer(this);
    timer->setInterval(kRepaintMs);
    // The timer coalesces writes: many changes within 40 ms cost one repaint, and an unchanged
    // universe costs none.
    QObject::connect(timer, &QTimer::timeout, this, [this] {
      if (!g.dirty) return;
      g.dirty = false;
      update();
    });
    timer->start();
  }

  void Relayout() {
    const int width = kMargin * 2 + kColumns * kCellW;
    // perRow is (1104 − 16) / 66 = 16 lamps.
    const int perRow = std::max(1, (width - 2 * kMargin) / kLampW);
    // At least one row, so an empty patch keeps room for "no patch received".
    const int n = std::max<int>(1, static_cast<int>(g.fixtures.size()));
    lampRows_ = (n + perRow - 1) / perRow;
    perRow_ = perRow;
    // Many fixtures: the lamp rows shrink so the view fits the screen's height (title bar included).
    lampH_ = kLampH;
    // Everything except the lamp rows: margins, the two titles and 16 grid rows, 8 + 22 + 26 + 416
    // + 8 = 480.
    const int fixed = kMargin + 22 + 26 + (kChannels / kColumns) * kCellH + kMargin;
    if (const QScreen* sc = screen()) {
      const int room = sc->availableGeometry().height() - 40;
      // For example, 100 fixtures make 7 rows. With 1000 pixels of room, 480 + 7 × 78 = 1026 does
      // not fit, so lampH_ becomes (1000 − 480) / 7 = 74, and never less than 26.
      if (fixed + lampRows_ * kLampH > room) lampH_ = std::max(kLampH / 3, (room - fixed) / lampRows_);
    }
    setFixedSize(width, GridTop() + (kChannels / kColumns) * kCellH + kMargin);
    // Only a visible window that no longer fits on its screen is moved back.
    if (isVisible() && !screen()->availableGeometry().contains(frameGeometry())) PlaceOnScreen();
    update();
  }

  // On the screen, clear of its edges.
  void PlaceOnScreen() {
    const QScreen* sc = screen();
    if (!sc) return;
    const QRect room = sc->availableGeometry();
    const QRect frame = frameGeometry();
    // Places the window on the right side, 10 pixels in, and centred vertically. The max() keeps
    // each clamp's upper bound at or above its lower one when the window is bigger than the
    // screen.
    const int x = std::clamp(room.right() - frame.width() - 10, room.left(), std::max(room.left(), room.right() - frame.width()));
    const int y = std::clamp(room.top() + (room.height() - frame.height()) / 2, room.top(),
                             std::max(room.top(), room.bottom() - frame.height()));
    move(x, y);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The console owns the connection; closing only hides the view until the 3D button is pressed.
    hide();
    // Ignoring the event keeps the widget alive, so g_window stays set and DasMevIsOpened still
    // reports 1.
    e->ignore();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(18, 20, 24));
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont small = font();
    small.setPixelSize(10);
    QFont title = font();
    title.setPixelSize(12);
    title.setBold(true);

    p.setFont(title);
    p.setPen(QColor(143, 163, 191));
    p.drawText(kMargin, kMargin, width() - 2 * kMargin, 18, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Patched fixtures"));
    p.setFont(small);
    if (g.fixtures.empty()) {
      p.setPen(QColor(120, 120, 120));
      p.drawText(kMargin, kMargin + 22, width(), lampH_, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("no patch received"));
    }
    for (std::size_t i = 0; i < g.fixtures.size(); ++i) {
      const VdjMevFixture& f = g.fixtures[i];
      const int col = static_cast<int>(i) % perRow_, row = static_cast<int>(i) / perRow_;
      // A shrunken row draws the same lamp scaled down.
      p.save();
      // Only the lamp is scaled: rows step by lampH_, while columns keep the full kLampW spacing.
      const qreal scale = qreal(lampH_) / kLampH;
      p.translate(kMargin + col * kLampW, kMargin + 22 + row * lampH_);
      p.scale(scale, scale);
      const QRect cell(0, 0, kLampW - 4, kLampH - 4);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(32, 35, 41));
      p.drawRoundedRect(cell, 4, 4);
      const QColor c = LampColour(f);
      QRadialGradient glow(cell.center().x(), cell.top() + 24, 22);
      glow.setColorAt(0, c.lighter(130));
      glow.setColorAt(0.6, c);
      glow.setColorAt(1, QColor(c.red() / 3, c.green() / 3, c.blue() / 3));
      p.setBrush(glow);
      p.setPen(QPen(KindColour(f.Kind), 2));
      p.drawEllipse(QPoint(cell.center().x(), cell.top() + 24), 18, 18);
      p.setPen(QColor(215, 218, 224));
      const QString name = QString::fromUtf8(f.Name);
      p.drawText(QRect(cell.left() + 2, cell.top() + 44, cell.width() - 4, 14), Qt::AlignHCenter | Qt::AlignVCenter,
                 p.fontMetrics().elidedText(name.isEmpty() ? QString::fromLatin1(KindText(f.Kind)) : name,
                                            Qt::ElideRight, cell.width() - 4));
      p.setPen(KindColour(f.Kind));
      // Shows the kind and the first channel, zero-padded to three digits, for example "PAR 007".
      p.drawText(QRect(cell.left(), cell.top() + 58, cell.width(), 14), Qt::AlignHCenter | Qt::AlignVCenter,
                 QStringLiteral("%1 %2").arg(QString::fromLatin1(KindText(f.Kind))).arg(f.First, 3, 10, QLatin1Char('0')));
      p.restore();
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    const int top = GridTop();
    p.setFont(title);
    p.setPen(QColor(143, 163, 191));
    p.drawText(kMargin, top - 20, width() - 2 * kMargin, 18, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("DMX universe (channel / value)"));
    for (int ch = 1; ch <= kChannels; ++ch) {
      const int col = (ch - 1) % kColumns, row = (ch - 1) / kColumns;
      const QRect r(kMargin + col * kCellW, top + row * kCellH, kCellW - 1, kCellH - 1);
      const int v = Value(ch);
      // Brightens with the value, from (30, 34, 40) at 0 to (200, 174, 80) at 255.
      const QColor back(30 + v * 170 / 255, 34 + v * 140 / 255, 40 + v * 40 / 255);
      p.fillRect(r, back);
      if (const int o = g.owner[static_cast<std::size_t>(ch)]; o > 0) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 3), KindColour(g.fixtures[static_cast<std::size_t>(o - 1)].Kind));
      }
      // Text in whatever contrasts with the cell: dark on bright cells, light on dark ones.
      const bool bright = back.red() * 299 + back.green() * 587 + back.blue() * 114 > 140000;
      p.setFont(small);
      // The weights sum to 1000, so bright means a weighted level above 140. At value 255 the sum
      // is 171058, which gives dark text.
      p.setPen(bright ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 140));
      p.drawText(QRect(r.left(), r.top() + 2, r.width(), 11), Qt::AlignHCenter | Qt::AlignVCenter, QString::number(ch));
      p.setPen(bright ? QColor(0, 0, 0) : QColor(240, 240, 240));
      p.drawText(QRect(r.left(), r.top() + 12, r.width(), 12), Qt::AlignHCenter | Qt::AlignVCenter, QString::number(v));
    }
  }

 private:
  // 22 pixels for the lamp title above the rows and 26 for the grid title below them.
  int GridTop() const { return kMargin + 22 + lampRows_ * lampH_ + 26; }
  int lampRows_ = 1;
  int lampH_ = kLampH;
  int perRow_ = 1;
};

QPointer<VisualiserWindow> g_window;

}  // namespace

extern "C" {

VDJ_VISUALISER_EXPORT int32_t DasMevStart(const char* program, const char* code) {
  // Every start rereads the settings and replaces any earlier forwarder. It is made before the Qt
  // check, so writes are forwarded even with no window to show.
  g_forward = ArtNetForward::FromSettings();
  // Without a running Qt application there is nowhere to show the view; the data is still taken.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return 0;
  const bool first = !g_window;
  if (!g_window) g_window = new VisualiserWindow(QString::fromUtf8(program ? program : ""), QString::fromUtf8(code ? code : ""));
  g_window->show();
  // Only a newly made window is placed; a window shown again keeps its position.
  if (first) g_window->PlaceOnScreen();
  g_window->raise();
  return 1;
}

VDJ_VISUALISER_EXPORT int32_t DasMevWriteDmx(int32_t universe, const uint8_t* channels) {
  // Only universe 0 is shown; other universes and a null buffer return 0.
  if (universe != 0 || channels == nullptr) return 0;
  const bool changed = std::memcmp(g.universe.data(), channels, kChannels) != 0;
  if (changed) {
    std::memcpy(g.universe.data(), channels, kChannels);
    g.dirty = true;
  }
  // Offered on every write, changed or not, so the forwarder can resend an unchanged universe once
  // a second.
  if (g_forward) g_forward->Offer(g.universe, changed);
  ++g.writes;
  return 1;
}

// Command (0, 0) is the host's "stop sending": the view goes dark.
VDJ_VISUALISER_EXPORT int32_t DasMevCommand(int32_t command, int32_t) {
  if (command == 0) {
    g.universe.fill(0);
    g.dirty = true;
  }
  // Any other command is accepted and ignored.
  return 1;
}

VDJ_VISUALISER_EXPORT int32_t DasMevClose(void) {
  // Tears down everything that Start and SetPatch built, so a later start shows "no patch
  // received" and a dark grid.
  g_forward.reset();
  delete g_window.data();
  g_window = nullptr;
  g.fixtures.clear();
  g.owner.fill(0);
  g.universe.fill(0);
  return 1;
}

VDJ_VISUALISER_EXPORT int32_t DasMevGetVersion(void) { return 1; }

VDJ_VISUALISER_EXPORT int32_t DasMevIsOpened(void) { return g_window ? 1 : 0; }

VDJ_VISUALISER_EXPORT void VdjMevSetPatch(const VdjMevFixture* fixtures, int32_t count) {
  // A negative count gives an empty patch.
  g.fixtures.assign(fixtures, fixtures + std::max(count, 0));
  g.owner.fill(0);
  for (std::size_t i = 0; i < g.fixtures.size(); ++i) {
    VdjMevFixture& f = g.fixtures[i];
    f.Name[sizeof f.Name - 1] = '\0';  // never trust the terminator
    for (int c = 0; c < f.Count; ++c) {
      const int ch = f.First + c;
      if (ch >= 1 && ch <= kChannels && g.owner[static_cast<std::size_t>(ch)] == 0)
        g.owner[static_cast<std::size_t>(ch)] = static_cast<int>(i) + 1;
    }
  }
  // The lamp area is resized for the new fixture count.
  if (g_window) g_window->Relayout();
}

}  // extern "C"
