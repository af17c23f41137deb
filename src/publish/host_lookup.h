#pragma once

#include <netdb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "interruption.h"

namespace halvenmark {

// Looks a host up as getaddrinfo does: its code, and the list it made on success.
using address_resolver =
    std::function<int(const std::string& host, const std::string& service, addrinfo** found)>;

// The system's resolver, for stream sockets.
int resolve_with_system(const std::string& host, const std::string& service, addrinfo** found);

struct host_addresses {
    std::shared_ptr<const addrinfo> list;  // none: `error` says why
    std::string error;
};

// `host`'s addresses for `port`. A lookup cannot be interrupted (a name server that does not
// answer holds it for half a minute and more), so it runs on a thread of its own and the wait
// for it ends at `stop` or after `timeout`; a lookup given up finishes unobserved and frees
// what it found itself.
host_addresses look_up_host(const std::string& host, uint16_t port, std::chrono::seconds timeout,
                            const interruption& stop, const address_resolver& resolve);

}  // namespace halvenmark
