#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/property/OzmPropertyContainer.h"
#include "support/ArchiveBytes.h"
#include "support/TestModel.h"

namespace ozn::test {

/// The least that carries properties: a persistent object with the container's protected operations laid open.
class PropertyHolder : public OzmObject, public OzmPropertyContainer {
    OZM_DECLARE_CLASS(PropertyHolder, OzmObject);

public:
    using OzmPropertyContainer::SetPropertyFrom;
    using OzmPropertyContainer::TransformProperties;

    void SerializeContents(OzmArchive& ar) override { Serialize(ar); }

    /// In stored order.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (auto* p = GetStoredPropertyBeginForNoxInternalUse(); p != GetStoredPropertyEndForNoxInternalUse(); ++p) {
            keys.push_back(GetKeyFromMeaningCode(p->first()).GetString());
        }
        return keys;
    }

    /// A letter for each call: (b)efore a modification, the (c)hange notice, (a)fter a modification.
    std::string TakeCalls() { return std::exchange(m_calls, {}); }

    /// Hides cancelled values and yet copies them, as a container that inherits values does.
    bool inherits = false;

private:
    const OzmPropertyValue* OnGetProperty(std::int32_t code) const override {
        const OzmPropertyValue* value = GetStoredProperty(code);
        return inherits && value && value->GetPropertyMajorType() == OZM_PROPTYPE_CANCELLED ? nullptr : value;
    }
    bool IsCopiablePropertyFrom(const OzmPropertyKey& key, const OzmPropertyContainer* source) const override {
        return inherits || OzmPropertyContainer::IsCopiablePropertyFrom(key, source);
    }
    void OnPrePropertyModified(std::int32_t) override { m_calls += 'b'; }
    void OnNotifyChangeEveryTime() override { m_calls += 'c'; }
    void OnPropertyModified(std::int32_t) override { m_calls += 'a'; }
    OzmObject* OnGetObject() override { return this; }
    OzmModelSession* OnGetModelSessionForPropertyContainer() const override { return GetModelSessionRawPointer(); }

    std::string m_calls;
};

inline OZN_DEFINE_TEST_CLASS(PropertyHolder);

/// The bytes of a document, header and all, into which `write(ar)` has written.
template <class Write>
ByteVector StoreInDocument(const TestModel& model, Write write, bool compress = false,
                           const OzmLibInfoTable& libraries = {}) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family(), OzmArchive::OZN_COMPATIBLE_MODE, libraries, 4096,
                  compress);
    write(ar);
    ar.Close();
    return BytesOf(file);
}

template <class Read>
void LoadFromDocument(const TestModel& model, const ByteVector& bytes, Read read) {
    BytesFile file(bytes);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
    read(ar);
}

/// A document whose header is followed by hand-written bytes.
inline ByteVector DocumentOf(const TestModel& model, const Bytes& body, bool compress = false,
                             const OzmLibInfoTable& libraries = {}) {
    return StoreInDocument(
        model, [&](OzmArchive& ar) { ar.Write(body.Get().data(), body.Get().size()); }, compress, libraries);
}

}  // namespace ozn::test
