// The widget kit grows here.
