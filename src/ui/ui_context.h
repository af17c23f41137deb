#pragma once

#include "clock.h"
#include "dialogs.h"
#include "message_queue.h"

namespace halvenmark {

// What the window is given: the queue it takes the director's messages from, the queue it
// posts on, the clock and the dialogs.
struct ui_context {
    message_queue& incoming_queue;  // from the director
    message_queue& outgoing_queue;  // to the director
    clock& time;
    dialogs& ask;
};

}  // namespace halvenmark
