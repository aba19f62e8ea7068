// The pictures of the dimension palette's owner-drawn buttons: icons of
// resources/dimensions.rc, which includes this header, so the script and the
// palette read one list. Defines, as the resource compiler reads only those.
#pragma once

#define ICO_COT_ALIGN_RIGHT 309
#define ICO_COT_BOLD 310
#define ICO_COT_ITALIC 311
#define ICO_COT_UNDERLINE 312
#define ICO_COT_ALIGN_LEFT 313
#define ICO_COT_ALIGN_CENTRE 314
#define ICO_COT_TEXT_ABOVE 315
#define ICO_COT_TEXT_ON 316
#define ICO_COT_TEXT_BELOW 317
#define ICO_COT_TRANSPARENT 318
#define ICO_COT_TEXT_HORIZONTAL 319
#define ICO_COT_TEXT_VERTICAL 320
#define ICO_COT_TEXT_ALONG 321
#define ICO_COT_PREVIEW 322
#define ICO_COT_POS_MIDDLE 323
#define ICO_COT_POS_LEFT 324
#define ICO_COT_POS_RIGHT 325
#define ICO_COT_TOL_TOP 326
#define ICO_COT_TOL_BOTTOM 327
#define ICO_COT_TOL_MIDDLE 328
#define ICO_COT_FORCED 329
#define ICO_COT_EXT_DISTANCE 330
#define ICO_COT_EXT_FIXED 331
#define ICO_COT_ORIGIN 334
#define ICO_COT_POLYLINE 335
#define ICO_COT_SPLINE 336
#define ICO_COT_HOOK 337
#define ICO_COT_EXT_LEFT 338
#define ICO_COT_EXT_RIGHT 339
#define ICO_COT_FRAMES 340
