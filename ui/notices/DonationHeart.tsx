/** The pink heart beside "ℹ About" once the author said they donated. */
import { useStore } from '../api/store';
import { notices } from './notices';

export function DonationHeart() {
  const { donation } = useStore(notices.store);
  if (!donation.hasDonated) return null;
  return (
    <span title="Thank you for donating!" className="px-1 text-pink-400">
      ♥
    </span>
  );
}
