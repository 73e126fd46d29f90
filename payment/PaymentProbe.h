#pragma once
// Named points on the road of a purchase ("pay.req6.sent", "google.buy.called", ...), where the tests of
// interrupted purchases end the process or drop the game connection. Hit does nothing unless a test set a
// hook; the program never sets one. Main thread only.
//
// Steps, each hit right after what it names:
//   transport (VLNetWrapper)        pay.req6.sent, pay.split.first.sent, pay.split.chunk.sent (each middle
//                                   chunk), pay.split.last.sent, pay.reply.received
//   Google Play binding (Store)     google.buy.called, google.queryAll.called, pay.ack.received (an
//                                   acknowledgement reached the binding), google.consume.called
//   MyCard binding (Store)          mycard.start.called (the order answered, the Java payment about to
//                                   start: hit just before it), mycard.receipt.saved (a paid result kept in
//                                   the keychain, its success not yet told), mycard.receipt.erased (a kept
//                                   receipt erased on its order's acknowledgement)
//   Apple binding (Store)           apple.construct.commitLocal (the kept pairs committed at construction),
//                                   apple.purchase.commitLocal (committed again before a purchase's order),
//                                   apple.purchase.called (the library asked to buy), apple.receipt.saved (a
//                                   receipt kept, its commit not yet sent), pay.ack.received (an Apple
//                                   acknowledgement reached the binding, its pair not yet erased),
//                                   apple.receipt.erased
//   iOS store library stand-in      hehe.charged (the money taken, on disk), hehe.result.posted (its success
//   (testkit, AppleStoreLibrary)    answer posted, not yet delivered)
//   WeChat Pay channel (Store)      wx.initiatePay.called (the Java class took the payment request)
//   WeChat stand-in (StoreClasses)  wx.opensdk.posted (the "WeChat opened" answer posted), wx.final.posted
//                                   (the final answer posted, after the charge of a paid one is on disk)
#include <functional>
#include <string_view>

namespace KVPublic::Purchasing {

class PaymentProbe {
public:
    using Hook = std::function<void(std::string_view step)>;

    static void Hit(std::string_view step);
    // Replaces the hook (an empty one removes it).
    static void HookForTest(Hook hook);
};

}  // namespace KVPublic::Purchasing
