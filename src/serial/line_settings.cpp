// The kernel's terminal settings through termios2, which takes any baud rate (the lidar's
// 14400, 56000, 128000, ... have no classic B constant). <termios.h> must stay out of this
// file: its struct termios clashes with the kernel's.
#include "line_settings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "ftdi_driver.h"

namespace halvenmark {

namespace {

// EINVAL maps to the status given for that operation; every other errno maps to io_error.
[[noreturn]] void fail(const char* operation, int error, uint32_t refused_status) {
    const uint32_t status = error == EINVAL ? refused_status : d2xx_status::io_error;
    throw d2xx_error(status, operation, std::strerror(error));
}

termios2 get_line(int fd, const char* operation) {
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0) fail(operation, errno, d2xx_status::invalid_parameter);
    return line;
}

void put_line(int fd, const termios2& line, const char* operation, uint32_t refused_status) {
    if (ioctl(fd, TCSETS2, &line) != 0) fail(operation, errno, refused_status);
}

void refuse(const char* operation, uint32_t status) { throw d2xx_error(status, operation); }

}  // namespace

// Clears input translation, output processing, echo, canonical mode and signals, and sets 8 bits,
// no parity and no flow control at 9600. CLOCAL ignores modem lines and CREAD enables the
// receiver. VMIN and VTIME of 0 make a read return at once with whatever is buffered.
void make_line_raw(int fd) {
    termios2 line = get_line(fd, "raw line");
    line.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Clearing CBAUD shifted by IBSHIFT also clears the input-speed field, so both speeds come
    // from the numeric fields under BOTHER.
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER;
    line.c_ispeed = line.c_ospeed = 9600;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    put_line(fd, line, "raw line", d2xx_status::invalid_parameter);
}

// A zero rate is refused before any ioctl. The rate is read back and accepted within 3%: for
// 115200 requested and 9600 kept, the difference of 105600 exceeds 3456, so it throws.
void set_line_speed(int fd, uint32_t baud) {
    const char* operation = "set baud rate";
    if (baud == 0) refuse(operation, d2xx_status::invalid_baud_rate);
    termios2 line = get_line(fd, operation);
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER;
    line.c_ispeed = line.c_ospeed = baud;
    put_line(fd, line, operation, d2xx_status::invalid_baud_rate);
    // A driver that cannot make the rate keeps another (the FTDI driver falls back to 9600).
    const uint32_t kept = get_line(fd, operation).c_ospeed;
    if (std::fabs(static_cast<double>(kept) - baud) > 0.03 * baud)
        throw d2xx_error(d2xx_status::invalid_baud_rate, operation,
                         std::to_string(baud) + " requested, " + std::to_string(kept) + " kept");
}

// Stop code 0 leaves CSTOPB clear and 2 sets it. Parity codes 0 to 4 index the table: none, odd,
// even, then CMSPAR with PARODD (mark) and CMSPAR alone (space).
void set_line_format(int fd, uint8_t bits, uint8_t stop, uint8_t parity) {
    const char* operation = "set data characteristics";
    if ((bits != 7 && bits != 8) || (stop != 0 && stop != 2) || parity > 4)
        refuse(operation, d2xx_status::invalid_parameter);
    termios2 line = get_line(fd, operation);
    line.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    line.c_cflag |= bits == 8 ? CS8 : CS7;
    if (stop == 2) line.c_cflag |= CSTOPB;
    static constexpr tcflag_t parity_flags[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                                PARENB | CMSPAR};
    line.c_cflag |= parity_flags[parity];
    put_line(fd, line, operation, d2xx_status::invalid_parameter);
    // A pseudo-terminal, for one, keeps eight bits without parity whatever it is told.
    const tcflag_t format = CSIZE | CSTOPB | PARENB | (parity == 0 ? 0 : PARODD | CMSPAR);
    if ((get_line(fd, operation).c_cflag & format) != (line.c_cflag & format))
        throw d2xx_error(d2xx_status::invalid_parameter, operation, "the line does not take this format");
}

// 0 means none, 0x100 RTS/CTS and 0x400 XON/XOFF with the given characters. 0x200 is refused as
// not_supported and any other value as invalid_parameter.
void set_line_flow(int fd, uint16_t flow, uint8_t xon, uint8_t xoff) {
    const char* operation = "set flow control";
    if (flow == 0x200) refuse(operation, d2xx_status::not_supported);
    if (flow != 0 && flow != 0x100 && flow != 0x400) refuse(operation, d2xx_status::invalid_parameter);
    termios2 line = get_line(fd, operation);
    line.c_cflag &= ~CRTSCTS;
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flow == 0x100) line.c_cflag |= CRTSCTS;
    if (flow == 0x400) {
        line.c_iflag |= IXON | IXOFF;
        line.c_cc[VSTART] = xon;
        line.c_cc[VSTOP] = xoff;
    }
    put_line(fd, line, operation, d2xx_status::invalid_parameter);
}

// Maps the termios2 flags back to the same codes the setters take. When both are set, RTS/CTS is
// reported rather than XON/XOFF.
line_settings read_line_settings(int fd) {
    const termios2 line = get_line(fd, "read line settings");
    line_settings settings;
    // The kernel fills in the rate whether it was set by constant or by number.
    settings.baud = line.c_ospeed;
    settings.bits = (line.c_cflag & CSIZE) == CS8 ? 8 : 7;
    settings.stop = (line.c_cflag & CSTOPB) ? 2 : 0;
    if (line.c_cflag & PARENB) {
        const bool odd = line.c_cflag & PARODD;
        settings.parity = (line.c_cflag & CMSPAR) ? (odd ? 3 : 4) : (odd ? 1 : 2);
    }
    if (line.c_cflag & CRTSCTS)
        settings.flow = 0x100;
    else if (line.c_iflag & (IXON | IXOFF))
        settings.flow = 0x400;
    settings.xon = line.c_cc[VSTART];
    settings.xoff = line.c_cc[VSTOP];
    return settings;
}

}  // namespace halvenmark
