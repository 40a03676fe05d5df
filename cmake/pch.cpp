// The libraries' precompiled header is made with this (empty) source (cmake/CalvoraTargets.cmake).
