#pragma once

namespace halvenmark {

// The two addresses the window links to. The maker's address is a placeholder until the
// maker names its site.
inline constexpr const char* maker_web_address = "https://www.example.com/velmoran";
inline constexpr const char* driver_download_address = "https://ftdichip.com/drivers/d2xx-drivers/";

}  // namespace halvenmark
