#pragma once

// On each return of the app to the front (v2 only), the stored AI-token
// payment is asked about (4 tries) and, once paid, every balance is read
// again. Until the resume listener has steps of its own it runs here.
void startCreditPaymentResumeCheck();
