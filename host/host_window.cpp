// The host's window rules live here.
