/*
 * Loads the D2XX library with dlopen, resolves its functions into one table, and exposes them as
 * an ftdi_driver whose opened devices call through that table. Every status other than ok becomes
 * a d2xx_error that names the library function. Each device holds a reference to the library's
 * table, so the library object must outlive every device it opened. The last three functions
 * choose which library file to load.
 */
#include "d2xx_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "d2xx_api.h"

namespace halvenmark {

using namespace d2xx_api;

// One pointer per library function, filled by the constructor; owned by d2xx_library and shared by
// reference with its devices.
struct d2xx_library::functions {
    create_device_info_list_fn create_device_info_list;
    get_device_info_detail_fn get_device_info_detail;
    open_ex_fn open_ex;
    close_fn close;
    set_latency_timer_fn set_latency_timer;
    set_baud_rate_fn set_baud_rate;
    set_data_characteristics_fn set_data_characteristics;
    set_flow_control_fn set_flow_control;
    set_timeouts_fn set_timeouts;
    read_fn read;
    write_fn write;
    get_queue_status_fn get_queue_status;
    get_status_fn get_status;
    purge_fn purge;
    set_event_notification_fn set_event_notification;  // null when the library lacks it
};

namespace {

// Turns a status other than ok into a d2xx_error carrying the status and the function's name.
void check(status_t status, const char* operation) {
    if (status != d2xx_status::ok) throw d2xx_error(status, operation);
}

template <class F>
void resolve(void* library, const char* name, F& out) {
    // Clears any earlier error so that the dlerror after a failed lookup reports only this lookup;
    // a null symbol counts as missing.
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        const char* why = dlerror();
        throw d2xx_load_error(std::string("missing function ") + name + (why ? std::string(": ") + why : ""));
    }
    out = reinterpret_cast<F>(symbol);
}

class d2xx_device final : public ftdi_device {
public:
    // Takes the handle from a successful open and closes it on destruction, unless close has
    // already run.
    d2xx_device(const d2xx_library::functions& fn, handle_t handle) : fn_(fn), handle_(handle) {}
    ~d2xx_device() override {
        if (handle_ != nullptr) fn_.close(handle_);
    }

    void set_latency_timer(uint8_t ms) override {
        check(fn_.set_latency_timer(handle_, ms), "FT_SetLatencyTimer");
    }
    void set_baud_rate(uint32_t baud) override { check(fn_.set_baud_rate(handle_, baud), "FT_SetBaudRate"); }
    void set_data_characteristics(uint8_t bits, uint8_t stop, uint8_t parity) override {
        check(fn_.set_data_characteristics(handle_, bits, stop, parity), "FT_SetDataCharacteristics");
    }
    void set_flow_control(uint16_t flow, uint8_t xon, uint8_t xoff) override {
        check(fn_.set_flow_control(handle_, flow, xon, xoff), "FT_SetFlowControl");
    }
    void set_timeouts(uint32_t read_ms, uint32_t write_ms) override {
        check(fn_.set_timeouts(handle_, read_ms, write_ms), "FT_SetTimeouts");
    }
    // Returns the count the library reports as read, which may be fewer than wanted.
    size_t read(uint8_t* buffer, size_t wanted) override {
        uint32_t got = 0;
        check(fn_.read(handle_, buffer, static_cast<uint32_t>(wanted), &got), "FT_Read");
        return got;
    }
    size_t write(const uint8_t* data, size_t count) override {
        uint32_t written = 0;
        check(fn_.write(handle_, data, static_cast<uint32_t>(count), &written), "FT_Write");
        return written;
    }
    uint32_t queue_status() override {
        uint32_t rx = 0;
        check(fn_.get_queue_status(handle_, &rx), "FT_GetQueueStatus");
        return rx;
    }
    ftdi_status status() override {
        ftdi_status s;
        check(fn_.get_status(handle_, &s.rx_bytes, &s.tx_bytes, &s.events), "FT_GetStatus");
        return s;
    }
    void purge(uint32_t mask) override { check(fn_.purge(handle_, mask), "FT_Purge"); }
    bool wait_for_bytes(wake_signal& wake, double seconds) override {
        // False tells the caller that the library offers no notification, so it must wait some
        // other way.
        if (fn_.set_event_notification == nullptr) return false;
        // Registers with the library only when this signal differs from the last one registered,
        // so repeated waits on the same signal skip the call.
        if (notifying_ != &wake) {
            check(fn_.set_event_notification(handle_, event_rx_char, wake.d2xx_event_record()),
                  "FT_SetEventNotification");
            notifying_ = &wake;
        }
        // A failing status counts as ready: the read that follows reports the lost link.
        wake.wait_for(seconds, [this] {
            uint32_t waiting = 0;
            return fn_.get_queue_status(handle_, &waiting) != d2xx_status::ok || waiting > 0;
        });
        // True whether bytes arrived, a signal came or the time ran out; the answer only says that
        // a wait took place.
        return true;
    }
    void close() override {
        handle_t handle = handle_;
        // A second close throws invalid_handle.
        if (handle == nullptr) throw d2xx_error(d2xx_status::invalid_handle, "FT_Close");
        // Cleared before FT_Close, so that even when FT_Close fails the destructor does not close
        // the handle again.
        handle_ = nullptr;
        check(fn_.close(handle), "FT_Close");
    }

private:
    // Lives in the d2xx_library that opened this device.
    const d2xx_library::functions& fn_;
    handle_t handle_;
    wake_signal* notifying_ = nullptr;  // whom the library signals for this handle
};

}  // namespace

d2xx_library::d2xx_library(const std::string& path) : fn_(std::make_unique<functions>()) {
    // RTLD_NOW resolves the library's own dependencies at load, so a missing one fails here rather
    // than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw d2xx_load_error(why ? why : ("cannot load " + path));
    }
    // A throwing constructor never runs the destructor, so a missing function unloads the library
    // here before rethrowing.
    try {
        resolve(handle_, "FT_CreateDeviceInfoList", fn_->create_device_info_list);
        resolve(handle_, "FT_GetDeviceInfoDetail", fn_->get_device_info_detail);
        resolve(handle_, "FT_OpenEx", fn_->open_ex);
        resolve(handle_, "FT_Close", fn_->close);
        resolve(handle_, "FT_SetLatencyTimer", fn_->set_latency_timer);
        resolve(handle_, "FT_SetBaudRate", fn_->set_baud_rate);
        resolve(handle_, "FT_SetDataCharacteristics", fn_->set_data_characteristics);
        resolve(handle_, "FT_SetFlowControl", fn_->set_flow_control);
        resolve(handle_, "FT_SetTimeouts", fn_->set_timeouts);
        resolve(handle_, "FT_Read", fn_->read);
        resolve(handle_, "FT_Write", fn_->write);
        resolve(handle_, "FT_GetQueueStatus", fn_->get_queue_status);
        resolve(handle_, "FT_GetStatus", fn_->get_status);
        resolve(handle_, "FT_Purge", fn_->purge);
        // Looked up without resolve: when the function is absent the pointer stays null, and
        // wait_for_bytes then reports that no notification exists.
        fn_->set_event_notification =
            reinterpret_cast<set_event_notification_fn>(dlsym(handle_, "FT_SetEventNotification"));
    } catch (...) {
        dlclose(handle_);
        handle_ = nullptr;
        throw;
    }
}

d2xx_library::~d2xx_library() {
    // Devices opened through this library must be gone before it is unloaded; the program
    // drops its link before its driver.
    if (handle_ != nullptr) dlclose(handle_);
}

uint32_t d2xx_library::create_device_info_list() {
    uint32_t count = 0;
    check(fn_->create_device_info_list(&count), "FT_CreateDeviceInfoList");
    return count;
}

ftdi_device_info d2xx_library::device_info_detail(uint32_t index) {
    char serial[serial_buffer_size + 1] = {};
    char description[description_buffer_size + 1] = {};
    ftdi_device_info info;
    // The handle the library returns here is not used.
    handle_t ignored = nullptr;
    check(fn_->get_device_info_detail(index, &info.flags, &info.type, &info.id, &info.location, serial,
                                      description, &ignored),
          "FT_GetDeviceInfoDetail");
    info.index = index;
    // The library NUL-terminates within its buffers; the extra byte guards against one
    // that does not.
    info.serial = std::string(serial, strnlen(serial, serial_buffer_size));
    info.description = std::string(description, strnlen(description, description_buffer_size));
    return info;
}

std::unique_ptr<ftdi_device> d2xx_library::open_by_serial_number(const std::string& serial) {
    handle_t handle = nullptr;
    // The serial's NUL-terminated text is the open argument, with by_serial_number; on success the
    // new device owns the handle.
    check(fn_->open_ex(serial.c_str(), d2xx_open::by_serial_number, &handle), "FT_OpenEx");
    return std::make_unique<d2xx_device>(*fn_, handle);
}

std::string default_d2xx_library_name() { return "libftd2xx.so"; }

std::string simulated_d2xx_library_path(const std::string& executable_dir) {
    // Beside the executable in the build tree; in the installed package, in the program's
    // private library folder, found from the executable's own folder.
    const std::string beside = executable_dir + "/" + simulated_d2xx_library_file;
    const std::string installed =
        executable_dir + "/" + HALVENMARK_PRIVATE_LIBDIR_FROM_BINDIR + "/" + simulated_d2xx_library_file;
    // The installed path is taken only when nothing lies beside the executable and the installed
    // file exists. When neither exists, the build-tree path is returned, so the load error names
    // that path.
    if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
    return beside;
}

std::string choose_d2xx_library(bool simulate, const std::string& executable_dir,
                                const char* environment_override) {
    if (simulate) return simulated_d2xx_library_path(executable_dir);
    // An empty variable counts as unset.
    if (environment_override != nullptr && *environment_override != '\0') return environment_override;
    return default_d2xx_library_name();
}

}  // namespace halvenmark
