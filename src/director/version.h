#pragma once

namespace halvenmark {

// Shown in the title bar and written into the export files.
inline constexpr const char* viewer_verison = "V1.2.1";

}  // namespace halvenmark
