/*
 * Starts the bars only while isRunning_ is false, so closing Setup twice, or closing it after a
 * normal launch, does not start them again.
 */
#include "App/BarLifecycle.h"

void BarLifecycle::launched(bool setupCompleted) {
    if (!setupCompleted) {
        setupIsOpen_ = true;
        bars_.stop();
        return;
    }
    if (!isRunning_) {
        isRunning_ = true;
        bars_.start();
    }
}

void BarLifecycle::setupWillOpen() {
    setupIsOpen_ = true;
    if (isRunning_) {
        bars_.stop();
        isRunning_ = false;
    }
}

void BarLifecycle::setupDidClose() {
    setupIsOpen_ = false;
    if (!isRunning_) {
        isRunning_ = true;
        bars_.start();
    }
}
