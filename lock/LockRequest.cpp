/*
 * Keeps the program's single lock request and lockable flag as function-local statics, created on
 * first use.
 */
#include "LockRequest.h"

LockRequest& LockRequest::Current() {
    static LockRequest request;
    return request;
}

bool& LockRequest::Lockable() {
    static bool lockable = false;
    return lockable;
}
