#pragma once

// Holds the number of one script handler and gives it up when replaced or destroyed. The game installs
// no script engine, so a registered number is only kept and forgotten; 0 means no handler.
class MyLuaHandler {
public:
    MyLuaHandler() = default;
    MyLuaHandler(const MyLuaHandler&) = delete;
    MyLuaHandler& operator=(const MyLuaHandler&) = delete;
    virtual ~MyLuaHandler();

    virtual void registerLuaHandler(int handler);
    virtual void unregisterLuaHandler();

    int getHandler() const { return _handler; }
    void callback(int) {}

    // Number of handlers given up to the script engine in this process (none is installed); tests read it.
    static long unregisteredCount();

private:
    int _handler = 0;
};
