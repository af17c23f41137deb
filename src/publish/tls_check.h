#pragma once

#include <chrono>
#include <string>

#include "broker_address.h"
#include "host_lookup.h"
#include "interruption.h"

namespace halvenmark {

// Whether the broker's certificate holds for its address, checked before the MQTT library
// connects: that library tells only that the connection failed, and a certificate that does
// not verify must be told as such, once, instead of being tried again and again.
struct tls_check {
    enum class verdict {
        trusted,      // a CA in the store vouches for it, for this host name or address
        untrusted,    // it does not verify; `reason` says why
        unreachable,  // no TLS conversation came about; `reason` says why
    };
    verdict result = verdict::unreachable;
    std::string reason;
};

// `ca_file` empty: the system's CA store. `stop` ends a check that waits for the broker at
// once, as unreachable, also while the broker's name is being looked up with `resolve`.
tls_check check_broker_certificate(const broker_address& broker, const std::string& ca_file,
                                   std::chrono::seconds timeout, interruption& stop,
                                   const address_resolver& resolve = resolve_with_system);

}  // namespace halvenmark
