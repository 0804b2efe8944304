/** The notices' public surface: the banners above every layout, the About dialog and the thanks. */
export { AboutDialog } from './AboutDialog';
export { Banners } from './Banners';
export { DonationHeart } from './DonationHeart';
