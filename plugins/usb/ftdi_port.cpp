// The libftdi1 backend: FTDI devices (vendor 0x0403) found by USB description or serial number.
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <thread>

#include "usb_port.h"

namespace vdjplug {
namespace {

// Set as both the read and the write timeout right after the device opens, so a blocked
// ftdi_write_data returns an error to Write.
constexpr int kUsbTimeoutMs = 1000;  // a stuck device must not hold the sender for libftdi's 5 s

struct FtdiFree {
  void operator()(ftdi_context* c) const { ftdi_free(c); }
};
using FtdiContext = std::unique_ptr<ftdi_context, FtdiFree>;

// Reads the context's last error text, so it must follow the failing libftdi call with no other
// libftdi call in between.
std::string Why(ftdi_context* c, const char* what, int code) {
  return std::string(what) + " failed (" + std::to_string(code) + "): " + ftdi_get_error_string(c);
}

// Calls f(device, info) for every FTDI device; false with why when USB cannot be read.
template <class F>
bool ForEachFtdiDevice(ftdi_context* c, std::string* error, F f) {
  ftdi_device_list* list = nullptr;
  // Vendor and product 0: libftdi's own list of FTDI product ids under vendor 0x0403.
  const int n = ftdi_usb_find_all(c, &list, 0, 0);
  // A negative count is a libftdi error code; no devices at all returns true without ever calling
  // f.
  if (n < 0) {
    *error = Why(c, "listing USB devices", n);
    return false;
  }
  for (ftdi_device_list* d = list; d != nullptr; d = d->next) {
    // The buffers start empty, so a string that libftdi does not fill in reaches f as an empty
    // string.
    char manufacturer[128] = "", description[128] = "", serial[128] = "";
    ftdi_usb_get_strings(c, d->dev, manufacturer, sizeof manufacturer, description, sizeof description, serial,
                         sizeof serial);
    libusb_device_descriptor desc{};
    libusb_get_device_descriptor(d->dev, &desc);
    // True from f stops the walk: OpenFtdiPort stops at its first match, while ListFtdiDevices
    // always returns false and sees every device.
    if (f(d->dev, FtdiDeviceInfo{description, serial, desc.idProduct})) break;
  }
  // This also runs after an early stop and releases the listed devices, so a caller that keeps one
  // must hold its own reference.
  ftdi_list_free(&list);
  return true;
}

class FtdiPort : public UsbPort {
 public:
  FtdiPort(FtdiContext c, LineSettings line, std::string name)
      : c_(std::move(c)), line_(line), name_(std::move(name)) {}
  ~FtdiPort() override { ftdi_usb_close(c_.get()); }

  // ftdi_write_data may take only part of the data, so the rest is sent again. A result of 0
  // counts as failure so the loop cannot spin. For example, 514 bytes taken as 256 then 258 give
  // done 256, then 514, and true.
  bool Write(const std::uint8_t* data, std::size_t size, std::string* error) override {
    std::size_t done = 0;
    while (done < size) {
      const int n = ftdi_write_data(c_.get(), data + done, static_cast<int>(size - done));
      if (n <= 0) {
        *error = Why(c_.get(), "write", n);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Break is a line-property bit, so both calls restate 8 data bits, no parity and the opening
  // stop bits; that keeps the framing unchanged.
  bool Break(std::chrono::microseconds breakTime, std::chrono::microseconds markAfterBreak,
             std::string* error) override {
    const auto stop = line_.stopBits == 2 ? STOP_BIT_2 : STOP_BIT_1;
    int r = ftdi_set_line_property2(c_.get(), BITS_8, stop, NONE, BREAK_ON);
    if (r < 0) {
      *error = Why(c_.get(), "break on", r);
      return false;
    }
    std::this_thread::sleep_for(breakTime);
    r = ftdi_set_line_property2(c_.get(), BITS_8, stop, NONE, BREAK_OFF);
    if (r < 0) {
      *error = Why(c_.get(), "break off", r);
      return false;
    }
    std::this_thread::sleep_for(markAfterBreak);
    return true;
  }

  std::string Describe() const override { return "FTDI device " + name_; }

 private:
  FtdiContext c_;
  LineSettings line_;
  std::string name_;
};

}  // namespace

std::unique_ptr<UsbPort> OpenFtdiPort(const std::string& device, const std::string& defaultDescription,
                                      const LineSettings& line, std::string* error) {
  FtdiContext c(ftdi_new());
  if (!c) {
    *error = "USB is not available (libusb could not start)";
    return nullptr;
  }
  libusb_device* found = nullptr;
  FtdiDeviceInfo info;
  int count = 0;
  // The callback stops at a match, so when nothing matches, count is every FTDI device listed,
  // which the not-found message reports.
  const bool listed = ForEachFtdiDevice(c.get(), error, [&](libusb_device* dev, const FtdiDeviceInfo& i) {
    ++count;
    // With an empty device, the first device whose description equals defaultDescription matches,
    // or simply the first device when that is empty too. Otherwise device must equal the
    // description or the serial number.
    const bool match = device.empty() ? (defaultDescription.empty() || i.description == defaultDescription)
                                      : (i.description == device || i.serial == device);
    if (!match) return false;
    // Referenced because ForEachFtdiDevice frees the list and its devices before returning.
    found = libusb_ref_device(dev);
    info = i;
    return true;
  });
  if (!listed) return nullptr;
  const std::string wanted = device.empty() ? (defaultDescription.empty() ? std::string("any FTDI device")
                                                                          : "\"" + defaultDescription + "\"")
                                            : "\"" + device + "\"";
  if (found == nullptr) {
    *error = "FTDI device " + wanted + " not found (" + std::to_string(count) + " FTDI device" +
             (count == 1 ? "" : "s") + " present)";
    return nullptr;
  }
  // libusb keeps its own reference to an open device, so ours is dropped whether or not the open
  // succeeded.
  const int r = ftdi_usb_open_dev(c.get(), found);
  libusb_unref_device(found);
  if (r < 0) {
    *error = "cannot open FTDI device " + wanted + ": " + Why(c.get(), "open", r);
    return nullptr;
  }
  c->usb_write_timeout = kUsbTimeoutMs;
  c->usb_read_timeout = kUsbTimeoutMs;
  const auto stop = line.stopBits == 2 ? STOP_BIT_2 : STOP_BIT_1;
  int step = 0;
  const char* what = "";
  // Each step runs only when the one before succeeded. step keeps the first negative code and what
  // names that step, so one message reports where set-up stopped.
  if ((step = ftdi_usb_reset(c.get())) < 0)
    what = "reset";
  else if ((step = ftdi_set_baudrate(c.get(), line.baud)) < 0)
    what = "baud rate";
  else if ((step = ftdi_set_line_property2(c.get(), BITS_8, stop, NONE, BREAK_OFF)) < 0)
    what = "line properties";
  else if ((step = ftdi_setflowctrl(c.get(), SIO_DISABLE_FLOW_CTRL)) < 0)
    what = "flow control";
  else if ((step = ftdi_setrts(c.get(), 0)) < 0)
    what = "RTS";
  else if ((step = ftdi_tcioflush(c.get())) < 0)
    what = "purge";
  if (step < 0) {
    *error = "cannot set up FTDI device " + wanted + ": " + Why(c.get(), what, step);
    ftdi_usb_close(c.get());
    return nullptr;
  }
  // For example, description X and serial A1 give "X" (serial A1).
  std::string name = "\"" + info.description + "\"";
  if (!info.serial.empty()) name += " (serial " + info.serial + ")";
  return std::make_unique<FtdiPort>(std::move(c), line, name);
}

std::vector<FtdiDeviceInfo> ListFtdiDevices(std::string* error) {
  std::vector<FtdiDeviceInfo> out;
  FtdiContext c(ftdi_new());
  if (!c) {
    *error = "USB is not available (libusb could not start)";
    return out;
  }
  ForEachFtdiDevice(c.get(), error, [&](libusb_device*, const FtdiDeviceInfo& i) {
    out.push_back(i);
    return false;
  });
  return out;
}

// For example, /dev/ttyUSB0 goes to the serial backend, while an empty name, a description or a
// serial number goes to libftdi.
std::unique_ptr<UsbPort> OpenUsbPort(const std::string& device, const std::string& defaultDescription,
                                     const LineSettings& line, std::string* error) {
  if (!device.empty() && device.front() == '/') return OpenSerialPort(device, line, error);
  return OpenFtdiPort(device, defaultDescription, line, error);
}

std::vector<std::string> UsbDeviceChoices() {
  std::vector<std::string> out;
  std::string error;
  for (const FtdiDeviceInfo& d : ListFtdiDevices(&error)) {
    // Descriptions are listed once even when several devices share one, and serial numbers are
    // added as found. A listing error leaves only the serial ports.
    if (!d.description.empty() && std::find(out.begin(), out.end(), d.description) == out.end())
      out.push_back(d.description);
    if (!d.serial.empty()) out.push_back(d.serial);
  }
  for (const std::string& p : ListSerialPorts()) out.push_back(p);
  return out;
}

}  // namespace vdjplug
