/*
 * Both hooks add to one thread-local counter while a scope is open on that thread. A scope
 * remembers the counter's value at its start and reports the growth since, so nested scopes each
 * measure their own span.
 */
#include "AudioPathAllocations.h"

#include <sanitizer/allocator_interface.h>

namespace tarrabel::fuzz {
namespace {

thread_local int openScopes = 0;
thread_local std::size_t operations = 0;

void onMalloc(const volatile void*, std::size_t) {
    if (openScopes > 0) ++operations;
}

// Releasing a null pointer frees nothing, so it is not counted.
void onFree(const volatile void* pointer) {
    if (openScopes > 0 && pointer != nullptr) ++operations;
}

}  // namespace

void installAllocationHooks() { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); }

AudioPathScope::AudioPathScope() noexcept : start(operations) { ++openScopes; }
AudioPathScope::~AudioPathScope() { --openScopes; }
std::size_t AudioPathScope::count() const noexcept { return operations - start; }

}  // namespace tarrabel::fuzz
