#include "core/MyLuaHandler.h"

namespace {
long gUnregistered = 0;
}

MyLuaHandler::~MyLuaHandler() { unregisterLuaHandler(); }

void MyLuaHandler::registerLuaHandler(int handler) {
    unregisterLuaHandler();
    _handler = handler;
}

void MyLuaHandler::unregisterLuaHandler() {
    if (_handler == 0) return;
    // With no script engine installed there is nobody to tell; the number is simply forgotten.
    ++gUnregistered;
    _handler = 0;
}

long MyLuaHandler::unregisteredCount() { return gUnregistered; }
