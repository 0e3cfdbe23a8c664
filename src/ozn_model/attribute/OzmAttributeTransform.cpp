/*
 * Applies a matrix to the coordinates that an attribute holds as text. The method at the end picks
 * the steps by attribute type. A step reads numbers from a data line or from the properties with a
 * given key, transforms them in triples as points or directions, and writes them back in fixed
 * columns. Steps catch their own errors, so one unreadable property does not keep the others from
 * being transformed. Types that the switch does not name stay unchanged.
 */
#include <initializer_list>
#include <string>

#include "ozn/model/archive/OzaTransform.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_model/attribute/OzmAttributeText.h"
#include "ozn_utility/text/FormatText.h"

namespace ozn {
namespace {

using Util = OzmAttributeRyl2PropertyUtil;
using TransformFunction = void (*)(double, const double*, const double*, double*);

constexpr TransformFunction kPoint = &OzaTransformCoord;
constexpr TransformFunction kDirection = &OzaTransformDirection;
/// Fills a card behind three numbers of 25 columns.
constexpr char kCardGap[] = "     ";

// Whether a step ends with the first property that has its key or goes on to the later ones.
enum class Which { First, All };

/// Rewrites the coordinates in an attribute's text. A step that fails is logged and ends; the others still run.
class st_Transformer {
public:
    st_Transformer(OzmAttribute* pzAttr, double dTolerance, const double* adMatrix)
        : m_pzAttr(pzAttr), m_dTolerance(dTolerance), m_adMatrix(adMatrix) {}

    void TransformRyl2Data(std::int32_t iData, TransformFunction pfn) try {
        OZN_ASSERT(iData < m_pzAttr->GetRyl2DataLength());
        m_pzAttr->SetRyl2DataAt(iData, TransformText(m_pzAttr->GetRyl2DataAt(iData), {pfn}));
    } catch (...) {
        PushCaught("st_Transformer::TransformRyl2Data");
    }

    void TransformRyl2Property(const char* acKey, Util::Mode eMode, Which eWhich, TransformFunction pfn) try {
        RewriteLines(acKey, eMode, eWhich, [&](const std::string& strText) { return TransformText(strText, {pfn}); });
    } catch (...) {
        PushCaught("st_Transformer::TransformRyl2Property");
    }

    // Reads two triples from one text: the first goes through pfn1, the second through pfn2.
    void TransformRyl2Property2Vector(const char* acKey, TransformFunction pfn1, TransformFunction pfn2) try {
        RewriteLines(acKey, Util::SPLIT_INTO_CARDS, Which::First, [&](const std::string& strText) {
            return TransformText(strText, {pfn1, pfn2});
        });
    } catch (...) {
        PushCaught("st_Transformer::TransformRyl2Property2Vector");
    }

    // Runs four separate steps, so a failure in POSI is logged and DIRC still runs. eArrows
    // decides whether ARWPOSI properties behind the first one are changed too.
    void TransformRyl2PmiData(Util::Mode eMode, Which eArrows) {
        TransformRyl2Property("POSI", eMode, Which::First, kPoint);
        TransformRyl2Property("DIRC", eMode, Which::First, kDirection);
        TransformRyl2Property("NORM", eMode, Which::First, kDirection);
        TransformRyl2Property("ARWPOSI", eMode, eArrows, kPoint);
    }

    void TransformDimWitness() try {
        RewriteLines("WITNESS", Util::SPLIT_INTO_CARDS, Which::All, [&](const std::string& strText) {
            // Ten numbers: two triples to transform, then two reals and two integers that are read
            // just to be written back, since the value is rebuilt as a whole.
            OzmAttributeNumberReader zReader(strText, 10);
            const std::string strLine = TransformTriples(zReader, {kPoint, kDirection});
            // A braced list is evaluated from left to right. The reader depends on that, because
            // each call moves it on to the next number.
            const double adKept[] = {zReader.ReadReal(), zReader.ReadReal()};
            const int aiKept[] = {zReader.ReadInteger(), zReader.ReadInteger()};
            // The columns add up to cards of 80: 75 + 5 for the point, 75 + 5 for the direction,
            // 25 + 25 + 30 blanks for the reals, and the integers in the first 16 of the fourth
            // card. SPLIT_INTO_CARDS then cuts at these places.
            return strLine + kCardGap +
                   FormatText("%25.16E%25.16E%30s%8d%8d", adKept[0], adKept[1], "", aiKept[0], aiKept[1]);
        });
    } catch (...) {
        PushCaught("st_Transformer::TransformDimWitness");
    }

    void TransformPolyline2DFrame() try {
        RewriteLines("2D_FRAME", Util::SPLIT_INTO_CARDS, Which::First, [&](const std::string& strText) {
            return TransformText(strText, {kPoint, kDirection, kDirection});
        });
    } catch (...) {
        PushCaught("st_Transformer::TransformPolyline2DFrame");
    }

    void TransformPolyline3DPolyline() try {
        RewriteLines("3D_POLYLN", Util::SPLIT_INTO_CARDS, Which::All, [&](std::string strText) {
            // The first card is a head; each further one holds a point.
            constexpr std::size_t kWidth = Util::kCardWidth;
            // Starts at the second card and leaves a rest shorter than a card alone. Trailing
            // blanks are not stored, but RewriteLines reads attribute type 25 with padding, which
            // brings short lines back to full width.
            for (std::size_t i = kWidth; i + kWidth <= strText.size(); i += kWidth) {
                // 75 columns of numbers and the gap of 5 replace exactly one card, so i stays on a
                // card boundary.
                strText.replace(i, kWidth, TransformText(strText.substr(i, kWidth), {kPoint}) + kCardGap);
            }
            return strText;
        });
    } catch (...) {
        PushCaught("st_Transformer::TransformPolyline3DPolyline");
    }

private:
    /// Reads one triple for each function, and writes each on a card of its own.
    std::string TransformTriples(OzmAttributeNumberReader& zReader,
                                 std::initializer_list<TransformFunction> zFunctions) const {
        std::string strResult;
        for (const TransformFunction pfn : zFunctions) {
            double ad[] = {zReader.ReadReal(), zReader.ReadReal(), zReader.ReadReal()};
            // The triple is transformed in place: ad is both source and target.
            pfn(m_dTolerance, m_adMatrix, ad, ad);
            // The gap goes between cards and not behind the last one: one triple gives 75 columns,
            // two give 75 + 5 + 75 = 155.
            if (!strResult.empty()) strResult += kCardGap;
            strResult += FormatRealFields(ad);
        }
        return strResult;
    }

    // The result holds the transformed triples alone, and text behind them is dropped. A step with
    // more to keep, such as the one for WITNESS, has to build its text itself.
    std::string TransformText(const std::string& strText, std::initializer_list<TransformFunction> zFunctions) const {
        // The count appears in the reader's error message; two functions make it 6.
        OzmAttributeNumberReader zReader(strText, 3 * zFunctions.size());
        return TransformTriples(zReader, zFunctions);
    }

    // Passes the one-line value of a property named acKey to rewrite and stores the result in mode
    // eMode. Storing comes last, so a value that rewrite cannot read stays as it was, while
    // matches before it are already changed. No match at all is not an error.
    template <class Rewrite>
    void RewriteLines(const char* acKey, Util::Mode eMode, Which eWhich, Rewrite rewrite) {
        // With padding, cards keep their positions in the one-line text even where stored lines
        // are shorter.
        const bool bPad = OzmEnumAttributeType(m_pzAttr->GetAttributeType()).IsKeep1LineLengthOfAttributeProperty();
        for (std::int32_t i = 0; i < m_pzAttr->GetRyl2PropertyLength(); ++i) {
            OzuString strName;
            // Fetches the name alone, so values under other keys are not converted.
            m_pzAttr->GetRyl2PropertyAt(i, bPad, &strName, nullptr);
            if (strName != acKey) continue;

            OzuString strValue;
            m_pzAttr->GetRyl2PropertyAt(i, bPad, nullptr, &strValue);
            const std::string strMoved = rewrite(strValue.GetString());
            m_pzAttr->SetRyl2PropertyAt(i, strName, strMoved, eMode);
            if (eWhich == Which::First) return;
        }
    }

    OzmAttribute* m_pzAttr;
    double m_dTolerance;
    const double* m_adMatrix;
};

}  // namespace

void OzmAttribute::OnPostTransformProperties(double dTolerance, const double* adMatrix) try {
    st_Transformer zTransformer(this, dTolerance, adMatrix);
    switch (static_cast<int>(m_eAttributeType)) {
        case 1:
            // Index 2 holds a point and 3 to 5 hold directions, the last four of the six lines
            // that GetRyl2DataLenBase gives for type 1.
            zTransformer.TransformRyl2Data(2, kPoint);
            for (const std::int32_t iAxis : {3, 4, 5}) zTransformer.TransformRyl2Data(iAxis, kDirection);
            break;
        case 6:
        case 21:
        case 22:
            zTransformer.TransformRyl2PmiData(Util::SINGLE_LINE, Which::All);
            break;
        case 7:
            zTransformer.TransformRyl2Property("POSI", Util::SPLIT_INTO_CARDS, Which::First, kPoint);
            zTransformer.TransformRyl2Property("DIREC", Util::SPLIT_INTO_CARDS, Which::First, kDirection);
            zTransformer.TransformRyl2Property2Vector("PLANE", kPoint, kDirection);
            zTransformer.TransformRyl2Property2Vector("TXTPLANE", kDirection, kDirection);
            zTransformer.TransformRyl2Property("CIRCLE_CENTER", Util::SPLIT_INTO_CARDS, Which::First, kPoint);
            zTransformer.TransformDimWitness();
            break;
        case 8:
        case 35:
            zTransformer.TransformRyl2PmiData(Util::SPLIT_INTO_CARDS, Which::All);
            break;
        case 10:
            // Unlike the other types with these keys, this one has just its first ARWPOSI
            // transformed.
            zTransformer.TransformRyl2PmiData(Util::SINGLE_LINE, Which::First);
            break;
        case 17:
            zTransformer.TransformRyl2Data(0, kPoint);
            break;
        case 25:
            zTransformer.TransformPolyline2DFrame();
            zTransformer.TransformPolyline3DPolyline();
            break;
    }
} catch (...) {
    RethrowLogged("OzmAttribute::OnPostTransformProperties");
}

}  // namespace ozn
