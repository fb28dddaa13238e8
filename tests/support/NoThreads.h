#pragma once
// Until the end of its scope, a new thread asks for a default stack of 64 TiB, which no system
// maps: the thread cannot be made, as when the system has no more threads to give.
#include <pthread.h>

#include <cstddef>

namespace ruviri::test {

class NoThreads {
public:
    NoThreads() {
        pthread_getattr_default_np(&m_normal);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 46);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~NoThreads() {
        pthread_setattr_default_np(&m_normal);
        pthread_attr_destroy(&m_normal);
    }
    NoThreads(const NoThreads&) = delete;
    NoThreads& operator=(const NoThreads&) = delete;

private:
    pthread_attr_t m_normal;
};

}  // namespace ruviri::test
