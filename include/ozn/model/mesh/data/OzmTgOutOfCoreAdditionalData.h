#pragma once

#include "ozn/model/mesh/data/OzmTgAdditionalData.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreData.h"

namespace ozn {

/// A swappable OzmTgAdditionalData. A payload that cannot be loaded shows a container without keys.
class OZN_API OzmTgOutOfCoreAdditionalData : public OzmTgOutOfCoreData {
public:
    OzmTgOutOfCoreAdditionalData() = default;
    explicit OzmTgOutOfCoreAdditionalData(std::uint32_t key) : OzmTgOutOfCoreData(key) {}

    /// Ask again after anything that may activate another payload of the same key.
    ///@{
    const OzmTgAdditionalData& GetAdditionalData() const {
        Activate();
        return m_zData;
    }
    OzmTgAdditionalData& ModifyAdditionalData() {
        Activate();
        Modify();
        return m_zData;
    }
    ///@}

    /// Gives `target`, which must be bound to key 0, a deep copy.
    bool Duplicate_OzmTgOutOfCoreAdditionalData(OzmTgOutOfCoreAdditionalData& target, std::uint32_t key) const;

protected:
    bool OnLoad() override;
    bool OnStore() override;
    bool OnClear() override;
    std::uint64_t DecideFileSize(std::uint64_t nSize) override;

private:
    OzmTgAdditionalData m_zData;
};

}  // namespace ozn
