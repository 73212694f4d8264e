// Base behaviour of the typed-value interface: the optional slots and the
// kind and safety checks that every kind uses.
#include "zeva_basetype.h"

#include "zeex_exception.h"

void ZEVABaseType::Validate(const ZEST_String& text)
{
    Set(text, nullptr);
}

void ZEVABaseType::ValidateRange(const ZEST_String&, int32_t, int32_t) { }

std::size_t ZEVABaseType::ExtendBuffer(std::size_t, int32_t)
{
    TypeMismatch();
}

void ZEVABaseType::Lock() { }

void ZEVABaseType::Unlock() { }

int32_t ZEVABaseType::IsLocked() const
{
    return 0;
}

ze_rowid_t* ZEVABaseType::RowId()
{
    return nullptr;
}

void ZEVABaseType::Set(const ze_rowid_t*, const char*) { }

void ZEVABaseType::CheckSameKind(const ZEVABaseType& other) const
{
    if ((m_type & other.m_type & ZEVA_K_KIND_MASK) == 0)
        TypeMismatch();
}

void ZEVABaseType::CheckUnsafe() const
{
    if (m_unsafe == 0)
        TypeMismatch();
}

void ZEVABaseType::TypeMismatch()
{
    throw ZEEX_TypeMismatch();
}
