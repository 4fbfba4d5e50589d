/*
 * Handles what the field lists in the header can't: the data block, which travels as linked
 * packages instead of fields, and the choice of class for a received message. DecodePackage reads
 * the type byte first and passes only what follows it to the new message's Decode.
 */
#include "engine/upload/upload_pdu.h"

#include <memory>

CUploadSendData::~CUploadSendData() {
  // A block given to the constructor stays the sender's; only Decode sets m_bOwned.
  if (m_bOwned && m_pBlock) m_pBlock->DestroyPackage();
}

int CUploadSendData::Encode(CDataPackage& aPkg) {
  if (CPduCodec::PutType(aPkg, type) != RV_OK) return RV_ERROR_FAILURE;
  if (!m_pBlock) return RV_OK;
  // A header per block header over the very same bytes: nothing is copied here, and the chain
  // frees only these headers, never the sender's bytes.
  for (const CDataPackage* block = m_pBlock; block; block = block->GetNext()) {
    const unsigned length = block->GetTopLevelLength();
    // Empty links get no header: a chain of 100, 0 and 50 bytes adds two headers.
    if (length == 0) continue;
    aPkg.Append(new CDataPackage(length, block->GetTopLevelReadPtr(),
                                 CDataPackage::DONT_DELETE | CDataPackage::DUPLICATED, length));
  }
  return RV_OK;
}

int CUploadSendData::Decode(CDataPackage& aPkg) {
  // A second Decode on the same message must free the duplicate made by the first.
  if (m_bOwned && m_pBlock) m_pBlock->DestroyPackage();
  m_pBlock = aPkg.DuplicatePackage();
  m_bOwned = true;
  // Comes after the duplicate is taken, which would otherwise start behind the data.
  aPkg.AdvancePackageReadPtr(aPkg.GetPackageLength());
  return RV_OK;
}

CUpLoadPduBase* CUpLoadPduBase::DecodePackage(CDataPackage& aPkg) {
  if (aPkg.GetPackageLength() == 0) return nullptr;
  uint8 code = 0;
  if (CPduCodec::GetType(aPkg, code) != RV_OK) return nullptr;
  // Frees the half-filled message when its Decode fails below.
  std::unique_ptr<CUpLoadPduBase> pdu;
  switch (code) {
    case UPLOAD_REQUEST:
      pdu = std::make_unique<CUpLoadRequestPdu>();
      break;
    case UPLOAD_RESPONSE:
      pdu = std::make_unique<CUpLoadResponsePdu>();
      break;
    case UPLOAD_SEND_DATA:
      pdu = std::make_unique<CUploadSendData>();
      break;
    case UPLOAD_RELOAD_REQUEST:
      pdu = std::make_unique<CUploadReloadRequest>();
      break;
    case UPLOAD_RELOAD_RESPONSE:
      pdu = std::make_unique<CUploadReloadResponse>();
      break;
    case UPLOAD_END_REQUEST:
      pdu = std::make_unique<CUploadEndRequest>();
      break;
    case UPLOAD_END_RESPONSE:
      pdu = std::make_unique<CUploadEndResponse>();
      break;
    case UPLOAD_REQUEST_EX:
      pdu = std::make_unique<CUpLoadRequestExPdu>();
      break;
    case UPLOAD_RELOAD_REQUEST_EX:
      pdu = std::make_unique<CUploadReloadRequestEx>();
      break;
    default:
      return nullptr;
  }
  if (pdu->Decode(aPkg) != RV_OK) return nullptr;
  return pdu.release();
}
